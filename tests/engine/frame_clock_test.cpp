// The frame clock that windowed platforms hand OnUserUpdate its elapsed time with, on a time
// source the test moves by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/frame_clock.hpp"

namespace {

using Seconds = olc::FrameClock::Seconds;

// A time source that stands still until the test moves it.
struct FakeTime {
  std::shared_ptr<double> seconds = std::make_shared<double>(1000.0);
  olc::FrameClock::TimeSource source() const {
    return [now = seconds] { return Seconds(*now); };
  }
  void advance(double by) { *seconds += by; }
};

// A bound as an application would choose it (the engine's default is none).
constexpr float bound = 0.1f;

olc::FrameClock boundedClock(const FakeTime& time) {
  olc::FrameClock clock(time.source());
  clock.setMaxFrameSeconds(bound);
  return clock;
}

TEST(FrameClock, HandsOnFramesUpToTheBoundAndTheBoundForLongerOnes) {
  struct Case {
    const char* what;
    double realSeconds;
    float expected;
  };
  const Case cases[] = {
      {"a frame at 60 frames a second", 1.0 / 60.0, static_cast<float>(1.0 / 60.0)},
      {"a frame just below the bound", static_cast<double>(bound) - 1e-4,
       static_cast<float>(static_cast<double>(bound) - 1e-4)},
      {"a frame of exactly the bound", static_cast<double>(bound), bound},
      {"a frame just above the bound", static_cast<double>(bound) + 1e-4, bound},
      {"a frame of a second", 1.0, bound},
      {"a frame of a minute", 60.0, bound},
      {"a source that stood still", 0.0, 0.0f},
  };
  FakeTime time;
  olc::FrameClock clock = boundedClock(time);
  clock.start();
  for (const Case& c : cases) {
    time.advance(c.realSeconds);
    EXPECT_EQ(clock.nextFrame(), c.expected) << c.what;
  }
}

TEST(FrameClock, WithoutABoundHandsOnTheMeasuredTime) {
  FakeTime time;
  olc::FrameClock clock(time.source());
  clock.start();
  for (const double seconds : {1.0 / 60.0, 0.25, 2.5, 60.0}) {
    time.advance(seconds);
    EXPECT_EQ(clock.nextFrame(), static_cast<float>(seconds));
  }
  time.advance(0.0);
  EXPECT_EQ(clock.nextFrame(), 0.0f);
}

TEST(FrameClock, ABoundSetLaterAppliesFromTheNextFrame) {
  FakeTime time;
  olc::FrameClock clock(time.source());
  clock.start();
  time.advance(0.5);
  EXPECT_EQ(clock.nextFrame(), 0.5f);
  clock.setMaxFrameSeconds(0.05f);
  time.advance(0.5);
  EXPECT_EQ(clock.nextFrame(), 0.05f);
}

TEST(FrameClock, ASlowFrameDoesNotCarryOverIntoTheNext) {
  FakeTime time;
  olc::FrameClock clock = boundedClock(time);
  clock.start();
  time.advance(2.5);
  EXPECT_EQ(clock.nextFrame(), bound);
  time.advance(0.02);
  EXPECT_FLOAT_EQ(clock.nextFrame(), 0.02f);
}

TEST(FrameClock, TheFirstFrameCountsFromTheStartOfTheRun) {
  // start() comes before OnUserCreate, so the first frame's time includes what creating the
  // scene took: as measured below the bound, the bound above it.
  for (const double createSeconds : {0.03, 0.5}) {
    FakeTime time;
    olc::FrameClock clock = boundedClock(time);
    time.advance(7.0);  // whatever happened before the run is not counted
    clock.start();
    time.advance(createSeconds);
    time.advance(0.01);  // the first frame's own wait
    const float expected = std::min(static_cast<float>(createSeconds + 0.01), bound);
    EXPECT_FLOAT_EQ(clock.nextFrame(), expected) << createSeconds << " s in OnUserCreate";
  }
}

TEST(FrameClock, BoundedKeepsBrokenTimesOutOfTheApplication) {
  for (const float maxSeconds : {bound, olc::unboundedFrameSeconds}) {
    SCOPED_TRACE(maxSeconds);
    EXPECT_EQ(olc::FrameClock::bounded(Seconds(-0.5), maxSeconds), 0.0f);
    EXPECT_EQ(olc::FrameClock::bounded(Seconds(std::numeric_limits<double>::quiet_NaN()), maxSeconds), 0.0f);
    EXPECT_EQ(olc::FrameClock::bounded(Seconds(0.004), maxSeconds), 0.004f);
  }
  EXPECT_EQ(olc::FrameClock::bounded(Seconds(std::numeric_limits<double>::infinity()), bound), bound);
}

TEST(FrameClock, TheSteadySourceMovesForward) {
  const olc::FrameClock::TimeSource source = olc::FrameClock::steadyTime();
  const Seconds first = source();
  const Seconds second = source();
  EXPECT_GE(second.count(), first.count());
  olc::FrameClock clock;
  clock.setMaxFrameSeconds(bound);
  clock.start();
  const float elapsed = clock.nextFrame();
  EXPECT_GE(elapsed, 0.0f);
  EXPECT_LE(elapsed, bound);
}

}  // namespace
