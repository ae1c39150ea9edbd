#pragma once

#include <chrono>
#include <cstdint>

// Time spent in each pass, summed over all frames since the counters were last reset. The
// workers time their own pass; the engine thread adds the figures after joining them.
struct FrameProfile {
  std::uint64_t frames = 0;
  std::uint64_t subSteps = 0;
  std::uint64_t pairsFound = 0;
  std::int64_t motionNanoseconds = 0;    // integrationPass: motion and mouse
  std::int64_t contactNanoseconds = 0;   // contactPass, not counting its wait for the motion
  std::int64_t responseNanoseconds = 0;  // from the start of the first response worker to the last join
  std::int64_t drawNanoseconds = 0;      // the frame's drawing callback (drawWorld)
  std::int64_t frameNanoseconds = 0;     // the whole of runFrame
};

using ProfileClock = std::chrono::steady_clock;

inline std::int64_t nanosecondsSince(ProfileClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(ProfileClock::now() - start).count();
}
