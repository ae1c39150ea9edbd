/*
 * Two worlds of one configuration, fed the same 20 idle frames, must end with equal hashes.
 */
#include <gtest/gtest.h>

#include "tests/support/world_run.hpp"

using testing_support::hashWorld;
using testing_support::idleFrame;
using testing_support::runHeadless;

TEST(HeadlessRun, SameFramesGiveTheSameWorld) {
  std::vector<olc::FrameSample> frames(20, idleFrame());
  BallPhysics first(configurationB);
  BallPhysics second(configurationB);
  ASSERT_EQ(runHeadless(first, frames), olc::OK);
  ASSERT_EQ(runHeadless(second, frames), olc::OK);
  // Configuration B's grid has 32 columns of 18 balls.
  EXPECT_EQ(first.ballList.size(), 576u);
  EXPECT_EQ(first.profile.frames, 20u);
  EXPECT_EQ(hashWorld(first), hashWorld(second));
}
