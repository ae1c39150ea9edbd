#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame_clock.hpp"
#include "engine/frame_hand_over.hpp"
#include "engine/platform.hpp"
#include "engine/view_scale.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace olc {

struct SdlWindowDeleter {
  void operator()(SDL_Window* window) const;
};
struct SdlRendererDeleter {
  void operator()(SDL_Renderer* renderer) const;
};
struct SdlTextureDeleter {
  void operator()(SDL_Texture* texture) const;
};

// A borderless window over the whole monitor, on SDL2: it opens the window, turns its events into
// the engine's input and shows the frames. Every SDL call but one happens on the entry thread,
// which owns the window: the engine thread's calls go to the engine's frame hand-over, which wakes
// the entry thread with SDL_PushEvent (which SDL allows from any thread).
class SdlPlatform : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  std::optional<std::string> open(const EngineSettings& settings) override;
  void runMessageLoop(std::atomic<bool>& running) override;
  void close() override;
  void beginRun() override;
  std::optional<FrameSample> nextFrame() override;
  void present(const Sprite& drawTarget) override;
  void setTitle(const std::string& title) override;
  void endRun(const std::string& failure) override;

 private:
  // The steps of open, in this order; the first three give the reason when they fail.
  std::optional<std::string> startVideo();
  std::optional<std::string> openWindow();
  std::optional<std::string> prepareRenderer();
  void placeImage();
  // Starts the hand-over with the pointer where it already is.
  void startWithPointerWhereItIs();

  void wakeEntryThread() const;
  void handleEvent(const SDL_Event& event, std::atomic<bool>& running);
  // Entry thread: takes what the engine thread left and shows it. False once the run has ended.
  bool showHandedOver();
  void render();

  EngineSettings settings;
  bool sdlStarted = false;
  std::unique_ptr<SDL_Window, SdlWindowDeleter> window;
  std::unique_ptr<SDL_Renderer, SdlRendererDeleter> renderer;
  std::unique_ptr<SDL_Texture, SdlTextureDeleter> texture;
  std::uint32_t wakeEvent = 0;
  int renderDriver = -1;          // SDL's number of the render driver the window was made for; -1: SDL's choice
  ViewScale view;                 // entry thread only: where the image sits in the window
  std::vector<Pixel> shownFrame;  // entry thread only: the frame on the screen
  bool repaintNeeded = false;     // entry thread only: the window lost what it showed

  FrameHandOver handOver{[this] { wakeEntryThread(); }};
  FrameClock clock;  // engine thread only
};

}  // namespace olc
