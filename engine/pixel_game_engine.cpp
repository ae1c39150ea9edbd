#include "engine/pixel_game_engine.hpp"

#include <exception>
#include <system_error>
#include <thread>

#include "engine/frame_counter.hpp"

namespace olc {

rcode PixelGameEngine::Construct(std::int32_t screenW, std::int32_t screenH, std::int32_t pixelW, std::int32_t pixelH,
                                 bool fullScreen, bool vsync, bool cohesion) {
  if (screenW <= 0 || screenH <= 0 || pixelW != 1 || pixelH != 1 || !cohesion) return FAIL;
  settings = EngineSettings{};
  settings.screenWidth = screenW;
  settings.screenHeight = screenH;
  settings.fullScreen = fullScreen;
  settings.vsync = vsync;
  drawTarget = Sprite(screenW, screenH);
  input = InputState{};
  constructed = true;
  return OK;
}

std::string fpsTitle(const std::string& appName, int framesLastSecond) {
  return appName + " - FPS: " + std::to_string(framesLastSecond);
}

void PixelGameEngine::TakeKeys(std::initializer_list<Key> keys) {
  for (const Key key : keys) keysTaken[static_cast<std::size_t>(key)] = true;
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
  settings.fatalFailureLine = fatalFailureLine;
  if (!settings.fatalFailureLine) settings.fatalFailureLine = [](const std::string& reason) { return reason + "\n"; };
  settings.keysTaken = keysTaken;
  settings.maxFrameSeconds = maxFrameSeconds;
  if (auto failure = platform.open(settings)) {
    lastError = *failure;
    return FAIL;
  }
  running = true;
  if (platform.frameDriver() == FrameDriver::platform) {
    if (beginFrames(platform)) platform.driveFrames(*this);
  } else {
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
  }
  platform.close();
  return lastError.empty() ? OK : FAIL;
}

void PixelGameEngine::engineThread(Platform& platform) {
  if (!beginFrames(platform)) return;
  while (runFrame()) {
  }
}

// An exception escaping a std::thread function terminates the process, so here it becomes a stop
// with a reason.
template <class Step>
void PixelGameEngine::runGuarded(Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    lastError = error.what();
    running = false;
  } catch (...) {
    lastError = "unknown failure in a frame";
    running = false;
  }
}

bool PixelGameEngine::beginFrames(Platform& platform) {
  framePlatform = &platform;
  runGuarded([this, &platform] {
    platform.beginRun();
    // Returning false is a normal stop: lastError stays empty, so Start gives OK, and
    // OnUserDestroy still runs through endFrames.
    if (!OnUserCreate()) running = false;
    counter.start(FrameCounter::Clock::now());
  });
  if (running) return true;
  endFrames(platform);
  return false;
}

bool PixelGameEngine::runFrame() {
  Platform& platform = *framePlatform;
  runGuarded([this, &platform] {
    // The flag may have been cleared between frames; the step then takes no sample and the code
    // below ends the run.
    if (!running) return;
    std::optional<FrameSample> sample = platform.nextFrame();
    if (!sample) {
      running = false;
      return;
    }
    input.sample(sample->input, settings.screenWidth, settings.screenHeight);
    if (!OnUserUpdate(sample->elapsed)) running = false;
    // The last frame is presented too, even when OnUserUpdate has just returned false.
    platform.present(drawTarget);
    if (std::optional<int> frames = counter.countFrame(FrameCounter::Clock::now())) {
      platform.setTitle(fpsTitle(sAppName, *frames));
    }
  });
  if (running) return true;
  endFrames(platform);
  return false;
}

void PixelGameEngine::endFrames(Platform& platform) {
  OnUserDestroy();
  running = false;
  platform.endRun(lastError);
}

}  // namespace olc
