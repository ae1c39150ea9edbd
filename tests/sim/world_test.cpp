#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <system_error>
#include <vector>

#include "scene/starting_field.hpp"
#include "sim/frame_update.hpp"
#include "sim/response_order.hpp"
#include "sim/usable_cores.hpp"
#include "sim/world_hash.hpp"
#include "tests/support/failing_starts.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;

World startingWorld(const WorldSettings& settings = {}) {
  World world(configurationB, settings);
  appendStartingField(world.ballList, configurationB);
  return world;
}

// A copy made part-way through a run steps on with the original's bits, and has storage, lists
// and a profile of its own: stepping one leaves the other as it was.
TEST(World, ACopyStepsOnAsTheOriginalAndOnItsOwnStorage) {
  World original = startingWorld();
  for (int frame = 0; frame < 3; ++frame) stepFrame(original, FrameInput{}, frameTime);
  World copy = original;
  EXPECT_NE(&copy.workspace(), &original.workspace());
  EXPECT_EQ(copy.workspace().profile.frames, 3u);
  EXPECT_EQ(hashWorld(copy), hashWorld(original));

  stepFrame(copy, FrameInput{}, frameTime);
  EXPECT_EQ(original.workspace().profile.frames, 3u) << "stepping the copy moved the original's profile";
  stepFrame(original, FrameInput{}, frameTime);
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(hashWorld(copy), hashWorld(original)) << "frame " << frame;
    stepFrame(copy, FrameInput{}, frameTime);
    stepFrame(original, FrameInput{}, frameTime);
  }
  EXPECT_EQ(copy.workspace().profile.frames, 8u);
  EXPECT_EQ(original.workspace().profile.frames, 8u);
}

// The cores a world's workers count on are those of the thread that makes it, unless the settings
// give them.
TEST(World, CountsItsCoresWhenMadeUnlessTheSettingsGiveThem) {
  EXPECT_EQ(World(configurationB).settings.cores, usableCores());
  WorldSettings three;
  three.cores = 3;
  EXPECT_EQ(World(configurationB, three).settings.cores, 3);
}

// Two worlds in one process may differ in how their workers start: the one whose policy refuses a
// start fails, the one beside it, stepped in turn, runs on.
TEST(World, TwoWorldsInOneProcessStartTheirWorkersEachByItsOwnPolicy) {
  World refused = startingWorld(testing_support::startFailingAfter(6 * 3));
  World plain = startingWorld();
  stepFrame(plain, FrameInput{}, frameTime);
  EXPECT_THROW(stepFrame(refused, FrameInput{}, frameTime), std::system_error);
  stepFrame(plain, FrameInput{}, frameTime);
  EXPECT_EQ(plain.workspace().profile.subSteps, 2u * static_cast<std::uint64_t>(configurationB.subStepCount));
  EXPECT_EQ(refused.workspace().profile.subSteps, 3u);
}

// How long a response worker sweeps before it yields, by the world's wait and cores.
TEST(ResponsePatience, FollowsTheWaitAndTheCoresTheWorkersMayCountOn) {
  using std::chrono::microseconds;
  struct Case {
    ResponseWait wait;
    int cores;
    bool spins;
  };
  const Case cases[] = {
      {ResponseWait::yieldAtOnce, 16, false}, {ResponseWait::spinFirst, 1, true},
      {ResponseWait::byCoreCount, 3, false},  {ResponseWait::byCoreCount, 4, true},
      {ResponseWait::byCoreCount, 0, false},
  };
  for (const Case& c : cases) {
    const ProfileClock::duration patience = responsePatience(c.wait, c.cores);
    EXPECT_EQ(patience > ProfileClock::duration::zero(), c.spins)
        << "wait " << static_cast<int>(c.wait) << ", " << c.cores << " cores";
    EXPECT_LE(patience, microseconds(50)) << "wait " << static_cast<int>(c.wait) << ", " << c.cores << " cores";
  }
}

}  // namespace
