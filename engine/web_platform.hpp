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

// The browser's page as the window, for a program that runs in a dedicated worker of the page
// (so that the page's main thread stays free for its events and for drawing). The page keeps the
// <canvas> and its events; the two talk only through messages (engine/web_worker_channel.js has
// the messages and the page's side of them). The page forwards its keyboard, mouse, touch, focus
// and viewport events; asks for one frame at a time, paced by its animation frames; and shows the
// picture each frame sends back, placed by the desktop window's rule in device pixels. A touch
// acts as the left button. Everything here runs on the worker's own thread, one message at a
// time: the input handlers and the frames never run at the same time and share no lock.
//
// Which key events the program takes from the page (the page must decide at once, while the event
// is dispatched) follows from the table `open` sends: keyNamingTable (engine/page_keyboard.hpp).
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

  // The page's messages, one at a time on the worker's thread.
  void pressKey(std::string_view value, std::string_view code);
  void releaseKey(std::string_view value, std::string_view code);
  void setButton(std::size_t button, bool down);
  void touch(int phase, long identifier, double pageX, double pageY);
  void placePointer(double pageX, double pageY);
  void releaseEverything();
  // The page's viewport in CSS pixels and its device pixel ratio: places the image again.
  void setViewport(double width, double height, double devicePixelRatio);
  // One frame, when the page asks for it (false: the run is over, or no frame runs yet).
  bool runFrame();

  // The phases of a touch, as the page names them in its messages.
  enum TouchPhase { touchStarts = 0, touchMoves = 1, touchEnds = 2, touchCancelled = 3 };

  // The platform the page's messages go to (the one that is open), or null.
  static WebPlatform* listening();

 private:
  EngineSettings settings;
  bool opened = false;
  bool running = false;
  ViewScale view;
  double devicePixelRatio = 1.0;
  double viewportWidth = 0.0;
  double viewportHeight = 0.0;
  RawInput rawInput;
  PageKeyboard keyboard;
  std::optional<long> heldTouch;  // the touch that holds the left button
  std::vector<Pixel> shownFrame;  // the draw target with its alpha made opaque
  FrameLoop* frames = nullptr;
  FrameClock clock;  // the desktop's clock and bound: a tab that was hidden gets no larger step than a slow frame
};

}  // namespace olc
