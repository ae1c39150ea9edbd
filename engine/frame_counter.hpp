#pragma once

#include <chrono>
#include <optional>

namespace olc {

// Counts presented frames and, once a second, gives the number of frames of the second that has
// just ended (the figure the window title shows).
struct FrameCounter {
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration reportInterval = std::chrono::seconds(1);

  Clock::time_point secondStart{};
  int framesThisSecond = 0;

  void start(Clock::time_point now) {
    secondStart = now;
    framesThisSecond = 0;
  }

  // Call once per presented frame.
  std::optional<int> countFrame(Clock::time_point now) {
    ++framesThisSecond;
    if (now - secondStart < reportInterval) return std::nullopt;
    const int frames = framesThisSecond;
    framesThisSecond = 0;
    // Step by whole seconds so that the reports do not drift; a frame longer than a second
    // restarts the count at its end instead of reporting the same frame again and again.
    secondStart += reportInterval;
    if (now - secondStart >= reportInterval) secondStart = now;
    return frames;
  }
};

}  // namespace olc
