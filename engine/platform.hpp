#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/frame_clock.hpp"
#include "engine/input.hpp"
#include "engine/sprite.hpp"

namespace olc {

// What Construct stored (and the application's name), handed to the platform when the engine
// starts.
struct EngineSettings {
  std::int32_t screenWidth = 0;
  std::int32_t screenHeight = 0;
  bool fullScreen = false;
  bool vsync = false;
  // The application's name: the window's title from the start, until the first frame count.
  std::string appName;
  // The line that reports a failure after which the process cannot go on (the window's display
  // went away). Asked for before such a failure can happen, so that the platform can write it
  // from wherever the failure is found, a signal handler included, just before it ends the
  // process with status 1.
  std::function<std::string(const std::string& reason)> fatalFailureLine;
  // The keys the application reads (PixelGameEngine::TakeKeys): a platform that shares its
  // keyboard with others (the browser's page) takes only these from them.
  std::array<bool, keyCount> keysTaken{};
  // The longest elapsed time, in seconds, that a platform which measures the time between frames
  // hands to one frame (PixelGameEngine::SetMaxFrameTime); a platform whose frame times are given
  // to it (a scripted run) hands those on as they are.
  float maxFrameSeconds = unboundedFrameSeconds;
};

// One frame's input as the platform sees it, and the real time since the previous frame.
struct FrameSample {
  RawInput input;
  float elapsed = 0.0f;
};

// The engine's frame loop one frame at a time, for a platform that runs the frames itself.
class FrameLoop {
 public:
  // Samples the input, runs OnUserUpdate, presents and, once a second, sets the title. False once
  // the run is over: OnUserDestroy and the platform's endRun have then run too.
  virtual bool runFrame() = 0;

 protected:
  ~FrameLoop() = default;
};

// Who runs the engine's frames, as the platform says.
enum class FrameDriver {
  // The engine, one after another on an engine thread of its own, while the entry thread runs
  // the platform's message loop. A platform whose window lives on the entry thread passes what
  // the engine thread hands it through the engine's FrameHandOver.
  engineThread,
  // The platform, on the entry thread, through FrameLoop::runFrame: for an event loop that
  // belongs to someone else and must get control back after every frame (the browser's page),
  // or where an extra thread costs more than it gives.
  platform,
};

// Where the engine's frames come from and go to: a real window, or a scripted run without one.
// The engine calls open, runMessageLoop or driveFrames, and close on the entry thread; the frame
// calls (beginRun to endRun) on the thread that runs the frames.
class Platform {
 public:
  virtual ~Platform() = default;

  // Entry thread, before the engine thread exists. Returns the reason when there is no window.
  virtual std::optional<std::string> open(const EngineSettings& settings) = 0;
  virtual FrameDriver frameDriver() const { return FrameDriver::engineThread; }
  // Entry thread, while the engine thread runs the frames: handles window events and returns soon
  // after endRun. A close request clears `running`. A platform without a window has nothing to
  // do here: the engine waits for its thread.
  virtual void runMessageLoop(std::atomic<bool>& running) { (void)running; }
  // Entry thread, when the platform drives the frames: runs `loop` until runFrame returns false,
  // and returns after the run has ended, or never (the page keeps it going from its own events).
  virtual void driveFrames(FrameLoop& loop) {
    while (loop.runFrame()) {
    }
  }
  // Entry thread, after the engine thread has been joined.
  virtual void close() = 0;

  // Engine thread, once before the first frame (the renderer is prepared here).
  virtual void beginRun() = 0;
  // Engine thread, once per frame before OnUserUpdate. No value ends the run (a script ran out).
  virtual std::optional<FrameSample> nextFrame() = 0;
  // Engine thread, after every OnUserUpdate.
  virtual void present(const Sprite& drawTarget) = 0;
  // Engine thread, once a second.
  virtual void setTitle(const std::string& title) = 0;
  // Engine thread, once after the last frame: the message loop must return soon after this.
  // `failure` says why the run failed (a callback threw, a thread could not be started), also when
  // it failed before the first frame; it is empty after a normal end.
  virtual void endRun(const std::string& failure) = 0;
};

// The platform of a real window. The window library a program links defines it: olc_sdl on the
// desktop, olc_web in the browser.
std::unique_ptr<Platform> makeWindowPlatform();

}  // namespace olc
