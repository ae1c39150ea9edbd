#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame_clock.hpp"
#include "engine/page_keyboard.hpp"
#include "engine/platform.hpp"
#include "engine/view_scale.hpp"

namespace olc {

// The browser's page as the window, on emscripten's own APIs (html5.h). The draw target is shown
// in the page's <canvas id="canvas">, placed by the desktop window's rule in device pixels; the
// page's keyboard and mouse events become the same raw input as a window's; the title is the
// document's. A touch acts as the left button. Everything runs on the page's main thread: the page calls back once per
// animation frame and the engine runs one frame (FrameDriver::platform), so the input handlers and the frames never run
// at the same time and share no lock.
//
// The page (web/page.html.in) shows what the run's end leaves: Module.onRunEnded(reason).
class WebPlatform : public Platform {
 public:
  WebPlatform() = default;
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  std::optional<std::string> open(const EngineSettings& settings) override;
  void close() override;
  void beginRun() override;
  std::optional<FrameSample> nextFrame() override;
  void present(const Sprite& drawTarget) override;
  void setTitle(const std::string& title) override;
  void endRun(const std::string& failure) override;
  FrameDriver frameDriver() const override { return FrameDriver::platform; }
  void driveFrames(FrameLoop& loop) override;

  // Event handlers, called by the page's events on the main thread. The key handlers say whether
  // the key is one the application reads, which the page then does not use for anything else.
  bool pressKey(std::string_view value, std::string_view code);
  bool releaseKey(std::string_view value, std::string_view code);
  void setButton(std::size_t button, bool down);
  void touch(int eventType, long identifier, double clientX, double clientY);
  void placePointer(double clientX, double clientY);
  void releaseEverything();
  void placeCanvas();

 private:
  static void animationFrame(void* platform);

  EngineSettings settings;
  bool listening = false;
  ViewScale view;
  double devicePixelRatio = 1.0;
  RawInput rawInput;
  PageKeyboard keyboard;
  std::optional<long> heldTouch;  // the touch that holds the left button
  std::vector<Pixel> shownFrame;  // the draw target with its alpha made opaque
  FrameLoop* frames = nullptr;
  FrameClock clock;  // the desktop's clock and bound: a tab that was hidden gets no huge step
};

}  // namespace olc
