#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "sim/integration_pass.hpp"
#include "tests/sim/sim_test_balls.hpp"

namespace {

using sim_test::ballAt;
using sim_test::bitsOf;

// One increment of a sub-step, in the order the results depend on.
float increment(float rate, float elapsed, float timeScale, std::int32_t subSteps) {
  return ((rate * elapsed) * timeScale) / static_cast<float>(subSteps);
}

// Elapsed zero leaves every position and velocity where it is, so that only the walls, the rest
// rule and the cap act.
constexpr float noTime = 0.0f;

TEST(Motion, FreeFallOfOneSubStep) {
  // Configuration B, a normal frame: h is not a power of two, so a changed order of the step's
  // factors changes the bits.
  const float elapsed = 1.0f / 60.0f;
  const float timeScale = 0.12f;
  Ball ball = ballAt(500, 300, 5, 200, 0, 0, 0, 7000);
  moveBall(ball, elapsed, timeScale, configurationB);

  const float vy = increment(7000.0f, elapsed, timeScale, 25);
  ASSERT_GE(vy * vy, 0.0025f);  // fast enough to escape the rest rule
  EXPECT_EQ(bitsOf(ball.ay), bitsOf(7000.0f));
  EXPECT_EQ(bitsOf(ball.ax), bitsOf(-0.0f));  // -(0 * 0.62) / mass
  EXPECT_EQ(bitsOf(ball.vx), bitsOf(0.0f));
  EXPECT_EQ(bitsOf(ball.vy), bitsOf(vy));
  EXPECT_EQ(bitsOf(ball.x), bitsOf(500.0f));
  EXPECT_EQ(bitsOf(ball.y), bitsOf(300.0f + increment(vy, elapsed, timeScale, 25)));
  EXPECT_NE(bitsOf(vy), bitsOf(7000.0f * ((elapsed * timeScale) / 25.0f))) << "the case cannot tell the orders apart";
}

TEST(Motion, SlowBallCreepsDownWithoutGainingSpeed) {
  // A weak gravity: (g h)^2 is below the rest threshold, so every sub-step moves the ball by the
  // same g h h and then stops it again.
  const float elapsed = 0.02f;
  const float timeScale = 1.0f;
  const float gravity = 50.0f;
  Ball ball = ballAt(500, 100, 3, 120, 0, 0, 0, gravity);
  const float gainedVy = increment(gravity, elapsed, timeScale, 25);
  ASSERT_LT(gainedVy * gainedVy, 0.0025f);
  float expectedY = 100.0f;
  for (int step = 0; step < 5; ++step) {
    moveBall(ball, elapsed, timeScale, configurationB);
    expectedY = expectedY + increment(gainedVy, elapsed, timeScale, 25);
    EXPECT_EQ(bitsOf(ball.vy), bitsOf(0.0f)) << step;
    EXPECT_EQ(bitsOf(ball.vx), bitsOf(0.0f)) << step;
    EXPECT_EQ(bitsOf(ball.y), bitsOf(expectedY)) << step;
  }
  EXPECT_GT(ball.y, 100.0f);
}

TEST(Motion, DragSlowsOnlyTheHorizontalMotion) {
  const float elapsed = 0.02f;
  const float timeScale = 0.12f;
  Ball horizontal = ballAt(500, 300, 5, 80, 0, 300, 0, 0);
  moveBall(horizontal, elapsed, timeScale, configurationA);
  const float ax = (-300.0f * 0.62f) / 80.0f;
  const float vx = 300.0f + increment(ax, elapsed, timeScale, 40);
  EXPECT_EQ(bitsOf(horizontal.ax), bitsOf(ax));
  EXPECT_EQ(bitsOf(horizontal.vx), bitsOf(vx));
  EXPECT_LT(horizontal.vx, 300.0f);
  EXPECT_EQ(bitsOf(horizontal.x), bitsOf(500.0f + increment(vx, elapsed, timeScale, 40)));  // with the new vx
  EXPECT_EQ(horizontal.vy, 0.0f);
  EXPECT_EQ(horizontal.y, 300.0f);

  Ball vertical = ballAt(500, 300, 5, 80, 0, 0, -300, 0);
  moveBall(vertical, elapsed, timeScale, configurationA);
  EXPECT_EQ(bitsOf(vertical.vy), bitsOf(-300.0f));
  EXPECT_EQ(bitsOf(vertical.y), bitsOf(300.0f + increment(-300.0f, elapsed, timeScale, 40)));
}

TEST(Motion, FirstFrameStepIsEightTimesANormalOne) {
  // Configuration A, 0.02 s: h is 0.0005 at time scale 1 and 0.00006 at 0.12.
  EXPECT_FLOAT_EQ(increment(1.0f, 0.02f, 1.0f, 40), 0.0005f);
  EXPECT_FLOAT_EQ(increment(1.0f, 0.02f, 0.12f, 40), 0.00006f);
  Ball first = ballAt(500, 300, 5, 80, 0, 0, 0, 7000);
  Ball normal = first;
  moveBall(first, 0.02f, 1.0f, configurationA);
  moveBall(normal, 0.02f, 0.12f, configurationA);
  EXPECT_FLOAT_EQ(first.vy, 7000.0f * 0.0005f);
  EXPECT_FLOAT_EQ(normal.vy, 7000.0f * 0.00006f);
}

struct WallCase {
  const char* name;
  Ball before;
  float x, y, vx, vy;  // after one sub-step with no elapsed time
};

TEST(Motion, WallsPutTheBallBackAndReflectWithALoss) {
  const float w = 1160, h = 660;
  const WallCase cases[] = {
      // Left and ceiling are strict: an edge exactly on the line is left alone.
      {"left edge exactly on x = 0", ballAt(10, 300, 10, 80, 0, -5, 0), 10, 300, -5, 0},
      {"left edge beyond x = 0", ballAt(9.5f, 300, 10, 80, 0, -5, 0), 10, 300, -5 * -0.62f, 0},
      {"top edge exactly on y = 0", ballAt(300, 10, 10, 80, 0, 0, -5), 300, 10, 0, -5},
      {"top edge beyond y = 0", ballAt(300, 9.5f, 10, 80, 0, 0, -5), 300, 10, 0, -5 * -0.62f},
      // Right and floor are inclusive: an edge exactly on the line is reflected.
      {"right edge exactly on x = W", ballAt(w - 10, 300, 10, 80, 0, 5, 0), w - 10, 300, 5 * -0.62f, 0},
      {"right edge just inside", ballAt(w - 10.5f, 300, 10, 80, 0, 5, 0), w - 10.5f, 300, 5, 0},
      {"bottom edge exactly on y = H", ballAt(300, h - 10, 10, 80, 0, 0, 5), 300, h - 10, 0, 5 * -0.62f},
      {"bottom edge just inside", ballAt(300, h - 10.5f, 10, 80, 0, 0, 5), 300, h - 10.5f, 0, 5},
      // Reflected whatever the sign: pushed into the floor while moving up, it leaves moving down.
      {"in the floor moving up", ballAt(300, h - 4, 10, 80, 0, 0, -5), 300, h - 10, 0, -5 * -0.62f},
      {"in the left wall moving right", ballAt(3, 300, 10, 80, 0, 5, 0), 10, 300, 5 * -0.62f, 0},
      // Wider (and taller) than the screen: both side walls in one sub-step, ending against the right
      // one, and both horizontal ones, ending on the floor.
      {"wider than the screen", ballAt(580, 300, 600, 80, 0, 10, 0), w - 600, h - 600, (10 * -0.62f) * -0.62f, 0},
      // A corner: both axes.
      {"bottom right corner", ballAt(w - 2, h - 2, 10, 80, 0, 5, 6), w - 10, h - 10, 5 * -0.62f, 6 * -0.62f},
  };
  for (const WallCase& c : cases) {
    Ball ball = c.before;
    moveBall(ball, noTime, 0.12f, configurationA);
    EXPECT_EQ(bitsOf(ball.x), bitsOf(c.x)) << c.name;
    EXPECT_EQ(bitsOf(ball.y), bitsOf(c.y)) << c.name;
    EXPECT_EQ(bitsOf(ball.vx), bitsOf(c.vx)) << c.name << " vx " << ball.vx;
    EXPECT_EQ(bitsOf(ball.vy), bitsOf(c.vy)) << c.name << " vy " << ball.vy;
  }
  Ball wide = ballAt(580, 300, 600, 80, 0, 10, 0);
  moveBall(wide, noTime, 0.12f, configurationA);
  EXPECT_NEAR(wide.vx / 10.0f, 0.3844f, 1e-6f);
}

TEST(Motion, WallsFollowTheConfigurationsScreen) {
  Ball ball = ballAt(1366 - 10, 768 - 10, 10, 80, 0, 5, 5);
  moveBall(ball, noTime, 0.12f, configurationC);
  EXPECT_EQ(ball.x, 1356.0f);
  EXPECT_EQ(ball.vx, 5 * -0.62f);
  EXPECT_EQ(ball.vy, 5 * -0.62f);
  Ball inside = ballAt(1160, 660, 10, 80, 0, 5, 5);  // beyond A's walls, well inside C's
  moveBall(inside, noTime, 0.12f, configurationC);
  EXPECT_EQ(inside.x, 1160.0f);
  EXPECT_EQ(inside.vx, 5.0f);
}

struct SpeedCase {
  const char* name;
  float vx, vy;
  float expectedVx, expectedVy;
};

TEST(Motion, RestRuleAndOneSidedSpeedCap) {
  const SpeedCase cases[] = {
      {"squared speed just below the threshold", 0.04f, 0.0299f, 0, 0},
      {"one component alone below", 0.0499f, 0, 0, 0},
      {"squared speed exactly at the threshold", 0.03f, 0.04f, 0.03f, 0.04f},
      {"squared speed above the threshold", 0.06f, 0, 0.06f, 0},
      {"slow diagonal above", 0.04f, 0.031f, 0.04f, 0.031f},
      {"fast positive x capped", 250000, 0, 100000, 0},
      {"fast negative x kept", -250000, 0, -250000, 0},
      {"fast positive y capped", 0, 250000, 0, 100000},
      {"fast negative y kept", 0, -250000, 0, -250000},
      {"exactly the cap", 100000, 100000, 100000, 100000},
  };
  ASSERT_EQ(0.03f * 0.03f + 0.04f * 0.04f, 0.0025f);
  for (const SpeedCase& c : cases) {
    Ball ball = ballAt(500, 300, 5, 80, 0, c.vx, c.vy);
    moveBall(ball, noTime, 0.12f, configurationA);
    EXPECT_EQ(bitsOf(ball.vx), bitsOf(c.expectedVx)) << c.name;
    EXPECT_EQ(bitsOf(ball.vy), bitsOf(c.expectedVy)) << c.name;
  }
}

TEST(Motion, BounceThatLeavesTheBallTooSlowStopsIt) {
  // 0.07 is above the threshold's speed of 0.05; after the floor it is 0.0434, below.
  Ball ball = ballAt(300, 650, 10, 80, 0, 0, 0.07f);
  moveBall(ball, noTime, 0.12f, configurationA);
  EXPECT_EQ(ball.y, 650.0f);
  EXPECT_EQ(bitsOf(ball.vy), bitsOf(0.0f));
}

TEST(Motion, CapLooksAtTheVelocityAfterTheWalls) {
  // Moving left at 250000 into the left wall: reflected to +155000, then capped.
  Ball ball = ballAt(4, 300, 10, 80, 0, -250000, 0);
  moveBall(ball, noTime, 0.12f, configurationA);
  EXPECT_EQ(ball.x, 10.0f);
  EXPECT_EQ(ball.vx, 100000.0f);
}

TEST(Motion, FreeMotionKeepsItsOrderOfOperationsBitForBit) {
  // Balls in open space with untidy velocities, masses and gravities: the bits pin every grouping,
  // and over the cases each other grouping of the drag must show up.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> speed(-300.0f, 300.0f);
  std::uniform_real_distribution<float> mass(40.0f, 300.0f);
  std::uniform_real_distribution<float> gravity(0.0f, 12000.0f);
  std::uniform_real_distribution<float> elapsed(0.005f, 0.05f);
  int dragRatioFirst = 0;  // -vx * (0.62 / mass)
  for (int i = 0; i < 200; ++i) {
    const Ball start = ballAt(580, 330, 5, mass(random), 0, speed(random), speed(random), gravity(random));
    const float e = elapsed(random);
    const float timeScale = i % 2 == 0 ? 0.12f : 0.024f;
    Ball ball = start;
    moveBall(ball, e, timeScale, configurationD);

    const float ax = (-start.vx * 0.62f) / start.mass;
    const float vx = start.vx + increment(ax, e, timeScale, 50);
    const float vy = start.vy + increment(start.gravity, e, timeScale, 50);
    ASSERT_EQ(bitsOf(ball.ax), bitsOf(ax)) << i;
    ASSERT_EQ(bitsOf(ball.vx), bitsOf(vx)) << i;
    ASSERT_EQ(bitsOf(ball.vy), bitsOf(vy)) << i;
    ASSERT_EQ(bitsOf(ball.x), bitsOf(start.x + increment(vx, e, timeScale, 50))) << i;
    ASSERT_EQ(bitsOf(ball.y), bitsOf(start.y + increment(vy, e, timeScale, 50))) << i;
    dragRatioFirst += bitsOf(-start.vx * (0.62f / start.mass)) != bitsOf(ax) ? 1 : 0;
  }
  EXPECT_GT(dragRatioFirst, 0) << "the cases cannot tell the groupings apart";
}

}  // namespace
