#include "engine/frame_clock.hpp"

#include <utility>

namespace olc {

FrameClock::TimeSource FrameClock::steadyTime() {
  return [] { return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()); };
}

float FrameClock::bounded(Seconds measured, float maxSeconds) {
  const double seconds = measured.count();
  // Written so that a NaN from a broken source also ends at 0 rather than in the application.
  if (!(seconds > 0.0)) return 0.0f;
  if (seconds >= static_cast<double>(maxSeconds)) return maxSeconds;
  return static_cast<float>(seconds);
}

FrameClock::FrameClock(TimeSource source) : now(std::move(source)) {}

void FrameClock::start() { previous = now(); }

float FrameClock::nextFrame() {
  const Seconds current = now();
  const Seconds measured = current - previous;
  previous = current;
  return bounded(measured, maxSeconds);
}

}  // namespace olc
