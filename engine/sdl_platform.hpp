#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace olc {

// A borderless window over the whole monitor, on SDL2. Every SDL call happens on the entry
// thread; the engine thread hands over input requests, finished frames and titles through
// a mutex and wakes the entry thread with an SDL user event.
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
  void endRun() override;

 private:
  void wakeEntryThread();
  void showPendingFrame();

  EngineSettings settings;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::uint32_t wakeEvent = 0;
  std::int32_t windowWidth = 0;
  std::int32_t windowHeight = 0;

  std::mutex mutex;
  std::condition_variable presented;
  RawInput rawInput;                // written by the entry thread from window events
  std::vector<std::uint32_t> frame;  // the frame waiting to be shown
  bool framePending = false;
  std::optional<std::string> pendingTitle;
  bool runEnded = false;
  std::int64_t previousFrameTicks = 0;
};

}  // namespace olc
