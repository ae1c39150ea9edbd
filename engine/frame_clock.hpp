#pragma once

#include <chrono>
#include <functional>

namespace olc {

// The longest elapsed time one frame hands to OnUserUpdate, in seconds. A frame that took longer
// is simulated as if it had taken this long: the world then runs slower than real time instead
// of taking a step so large that the next frame is slower still. It lies above the frame times
// of A, B and D (a dozen heavy balls in D take about 50 ms a frame), and it is the longest step
// after which configuration C, with twelve heavy balls dropped on its pile, comes back to its
// usual frame time (some 80 ms; with twenty, about 230 ms, and at rest). Longer steps keep the
// pile stirred, with frames three to six times as long, and from 0.25 s balls leave through the
// walls.
inline constexpr float maxFrameSeconds = 0.1f;

// Real time between frames for a platform that measures it (a window, a browser page), read
// from a time source the platform chooses and bounded by maxFrameSeconds.
class FrameClock {
 public:
  // Seconds since a fixed origin of the source's choosing; it must never go backwards.
  using Seconds = std::chrono::duration<double>;
  using TimeSource = std::function<Seconds()>;

  // The monotonic clock of the standard library.
  static TimeSource steadyTime();
  // What a frame of `measured` real seconds hands to OnUserUpdate: the time itself up to the
  // bound, the bound above it, 0 for a time that is not positive (a source that stood still).
  static float bounded(Seconds measured);

  explicit FrameClock(TimeSource source = steadyTime());

  // Marks the start of the run, before OnUserCreate: the first frame's time includes the
  // time OnUserCreate took, as long as that stays below the bound.
  void start();
  // The bounded time since the previous call (or since start), for the frame about to run.
  float nextFrame();

 private:
  TimeSource now;
  Seconds previous{0.0};
};

}  // namespace olc
