#include "engine/pixel_game_engine.hpp"

#include <exception>
#include <system_error>
#include <thread>

#include "engine/frame_counter.hpp"

namespace olc {

rcode PixelGameEngine::Construct(std::int32_t screenW, std::int32_t screenH, std::int32_t pixelW,
                                 std::int32_t pixelH, bool fullScreen, bool vsync, bool cohesion) {
  if (screenW <= 0 || screenH <= 0 || pixelW <= 0 || pixelH <= 0) return FAIL;
  settings = EngineSettings{screenW, screenH, pixelW, pixelH, fullScreen, vsync, cohesion, {}};
  drawTarget = Sprite(screenW, screenH);
  input = InputState{};
  constructed = true;
  return OK;
}

std::string fpsTitle(const std::string& appName, int framesLastSecond) {
  return appName + " - FPS: " + std::to_string(framesLastSecond);
}

bool PixelGameEngine::OnUserCreate() { return false; }
bool PixelGameEngine::OnUserUpdate(float) { return false; }
bool PixelGameEngine::OnUserDestroy() { return true; }

rcode PixelGameEngine::Start(Platform& platform) {
  if (!constructed) {
    lastError = "the engine was started before Construct succeeded";
    return FAIL;
  }
  lastError.clear();
  settings.appName = sAppName;
  if (auto failure = platform.open(settings)) {
    lastError = *failure;
    return FAIL;
  }
  running = true;
  std::thread thread;
  try {
    thread = std::thread([this, &platform] { engineThread(platform); });
  } catch (const std::system_error& error) {
    running = false;
    platform.close();
    lastError = std::string("cannot start the engine thread: ") + error.what();
    return FAIL;
  }
  platform.runMessageLoop(running);
  thread.join();
  platform.close();
  return lastError.empty() ? OK : FAIL;
}

void PixelGameEngine::engineThread(Platform& platform) {
  try {
    platform.beginRun();
    if (!OnUserCreate()) running = false;
    FrameCounter counter;
    counter.start(FrameCounter::Clock::now());
    while (running) {
      std::optional<FrameSample> sample = platform.nextFrame();
      if (!sample) break;
      input.sample(sample->input, settings.screenWidth, settings.screenHeight);
      if (!OnUserUpdate(sample->elapsed)) running = false;
      platform.present(drawTarget);

      if (std::optional<int> frames = counter.countFrame(FrameCounter::Clock::now())) {
        platform.setTitle(fpsTitle(sAppName, *frames));
      }
    }
  } catch (const std::exception& error) {
    lastError = error.what();
  } catch (...) {
    lastError = "unknown failure on the engine thread";
  }
  OnUserDestroy();
  running = false;
  platform.endRun();
}

}  // namespace olc
