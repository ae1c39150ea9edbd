#pragma once

#include <chrono>
#include <functional>
#include <limits>

namespace olc {

// No bound on the elapsed time of a frame: the measured time is handed on as it is.
inline constexpr float unboundedFrameSeconds = std::numeric_limits<float>::infinity();

// Real time between frames for a platform that measures it (a window, a browser page), read
// from a time source the platform chooses and bounded by what the application asked for
// (PixelGameEngine::SetMaxFrameTime; by default no bound).
class FrameClock {
 public:
  // Seconds since a fixed origin of the source's choosing; it must never go backwards.
  using Seconds = std::chrono::duration<double>;
  using TimeSource = std::function<Seconds()>;

  // The monotonic clock of the standard library.
  static TimeSource steadyTime();
  // What a frame of `measured` real seconds hands to OnUserUpdate: the time itself up to
  // `maxSeconds`, `maxSeconds` above it, 0 for a time that is not positive (a source that stood
  // still).
  static float bounded(Seconds measured, float maxSeconds);

  explicit FrameClock(TimeSource source = steadyTime());

  // The longest time a frame is handed from now on (unboundedFrameSeconds: no bound).
  void setMaxFrameSeconds(float seconds) { maxSeconds = seconds; }

  // Marks the start of the run, before OnUserCreate: the first frame's time includes the
  // time OnUserCreate took, as long as that stays below the bound.
  void start();
  // The bounded time since the previous call (or since start), for the frame about to run.
  float nextFrame();

 private:
  TimeSource now;
  Seconds previous{0.0};
  float maxSeconds = unboundedFrameSeconds;
};

}  // namespace olc
