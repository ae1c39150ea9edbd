// The heavy ball of X in configuration A, through the whole program (the engine, the application
// and the six workers of every sub-step) at a fixed frame time. A window test can only look now and
// then, at whatever frame times its machine gives; this run is the same on every machine, so where
// the ball falls and where it comes to rest are checked closely here, and the window test coarsely.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/sim/scripted_world.hpp"
#include "tests/support/world_run.hpp"

namespace {

using sim_test::frameWith;
using sim_test::sanitized;

// By this frame the starting field has fallen clear of the spawn point (at 150 it has not: the
// ball appears among falling balls and is shoved far aside).
constexpr std::int32_t pressFrame = 200;
constexpr std::int32_t lastFrame = 600;
constexpr std::size_t heavyId = 1450;  // the first ball after A's starting field
// From here on it lies on the floor: about 120 frames to fall, as many to stop bouncing on the pile.
constexpr std::int32_t restFrom = 450;
constexpr float spawnX = 580.0f;  // the centre of A's 1160 x 660 screen
constexpr float spawnY = 330.0f;
// The small balls it lies among keep jostling it: by a pixel or two up and down, and along the floor.
constexpr float restDepth = 3.0f;
constexpr float restDrift = 30.0f;
constexpr float fallDrift = 3.0f;

TEST(HeavyBall, FallsStraightFromTheSpawnPointAndComesToRestOnTheFloor) {
  if (sanitized) GTEST_SKIP() << "450 frames of 1,450 balls: too slow under a sanitizer";
  std::vector<olc::FrameSample> frames;
  for (std::int32_t frame = 0; frame <= lastFrame; ++frame)
    frames.push_back(frameWith({.dropHeavyBall = frame == pressFrame}));
  BallPhysics app(configurationA);
  std::vector<Ball> seen;  // the heavy ball after every frame from the press on
  ASSERT_EQ(testing_support::runHeadless(app, frames,
                                         [&](std::uint64_t frame, const olc::Sprite&) {
                                           if (frame >= pressFrame) seen.push_back(app.world.ballList.at(heavyId));
                                         }),
            olc::OK);
  ASSERT_EQ(app.world.ballList.size(), heavyId + 1) << "one press, one ball";
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(lastFrame - pressFrame + 1));

  // Appended at the end of the frame of the press, at the spawn point and at rest.
  const Ball& added = seen.front();
  EXPECT_EQ(added.x, spawnX);
  EXPECT_EQ(added.y, spawnY);
  EXPECT_EQ(added.vx, 0.0f);
  EXPECT_EQ(added.vy, 0.0f);
  EXPECT_EQ(added.radius, 42.0f);

  const float restY = 618.0f;  // the floor less the heavy ball's radius
  std::size_t frame = 1;
  // Falls straight down, lower after every frame, until it meets the pile near the floor.
  for (; frame < seen.size() && seen[frame].y < restY - 30.0f; ++frame) {
    EXPECT_GT(seen[frame].y, seen[frame - 1].y) << "frame " << pressFrame + frame;
    EXPECT_NEAR(seen[frame].x, spawnX, fallDrift) << "frame " << pressFrame + frame;
  }
  EXPECT_LT(frame, static_cast<std::size_t>(restFrom - pressFrame)) << "still falling at frame " << pressFrame + frame;
  // Then rests on the floor, under the spawn point, for the rest of the run.
  for (frame = restFrom - pressFrame; frame < seen.size(); ++frame) {
    EXPECT_GE(seen[frame].y, restY - restDepth) << "frame " << pressFrame + frame;
    EXPECT_LE(seen[frame].y, restY + 0.5f) << "frame " << pressFrame + frame;
    EXPECT_NEAR(seen[frame].x, spawnX, restDrift) << "frame " << pressFrame + frame;
  }
}

}  // namespace
