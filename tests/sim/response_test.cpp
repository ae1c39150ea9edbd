/*
 * Checks the velocities that resolvePair leaves on one pair of balls, first against short worked
 * results, then bit for bit against the formula retraced in float, and last for pairs that have no
 * usable normal. The pairs hold pointers into a local vector of balls, so resolvePair changes that
 * vector in place and the vector must not grow once a pair is built. The state from before the
 * call is kept in separate copies for comparison.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "sim/response_pass.hpp"
#include "tests/sim/sim_test_balls.hpp"

namespace {

using sim_test::ballAt;
using sim_test::bitsOf;

struct ResponseCase {
  const char* name;
  Ball b1, b2;
  float vx1, vy1, vx2, vy2;  // expected, to 1e-5 of the speed
};

TEST(ResolvePair, WorkedExamples) {
  const float m = 100;
  const ResponseCase cases[] = {
      {"head-on, equal masses", ballAt(100, 100, 10, m, 0, 10, 0), ballAt(120, 100, 10, m, 1), 0.4f, 0, 9.6f, 0},
      // No test that they approach: balls moving apart are turned towards each other.
      {"moving apart", ballAt(100, 100, 10, m, 0, -10, 0), ballAt(120, 100, 10, m, 1), -0.4f, 0, -9.6f, 0},
      {"at right angles to the normal", ballAt(100, 100, 10, m, 0, 0, 5), ballAt(120, 100, 10, m, 1), 0, 5, 0, 0},
      {"light ball hit by a heavy one", ballAt(100, 100, 42, 48000, 0, 10, 0), ballAt(145, 100, 3, 80, 1), 9.968053f, 0,
       19.168053f, 0},
      // Along the vertical, b2 above b1: the normal points up.
      {"vertical, equal masses", ballAt(100, 120, 10, m, 0, 0, -10), ballAt(100, 100, 10, m, 1), 0, -0.4f, 0, -9.6f},
  };
  for (const ResponseCase& c : cases) {
    // The balls are copied out of the case, which keeps the positions and masses from before the
    // call for the checks below.
    std::vector<Ball> balls = {c.b1, c.b2};
    const std::vector<CollisionPair> pairs = {{&balls[0], &balls[1]}};
    resolvePair(pairs, 0);
    EXPECT_NEAR(balls[0].vx, c.vx1, 1e-5) << c.name;
    EXPECT_NEAR(balls[0].vy, c.vy1, 1e-5) << c.name;
    EXPECT_NEAR(balls[1].vx, c.vx2, 1e-5) << c.name;
    EXPECT_NEAR(balls[1].vy, c.vy2, 1e-5) << c.name;
    // Only velocities change.
    EXPECT_EQ(balls[0].x, c.b1.x) << c.name;
    EXPECT_EQ(balls[1].y, c.b2.y) << c.name;
    EXPECT_EQ(balls[1].mass, c.b2.mass) << c.name;
  }
}

TEST(ResolvePair, KeepsItsOrderOfOperationsBitForBit) {
  // Oblique pairs with unequal masses and untidy numbers: every intermediate rounds, so the bits
  // pin the order. Over the cases, each other grouping of the last products must show up.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> offset(-15.0f, 15.0f);
  std::uniform_real_distribution<float> speed(-40.0f, 40.0f);
  std::uniform_real_distribution<float> mass(40.0f, 300.0f);
  int factorGroupedWithNormal = 0;  // (k * m) * (n * 0.96)
  int massGroupedWithNormal = 0;    // (k * (m * n)) * 0.96
  // The seed is fixed, so the same 200 pairs are drawn on each run with the same standard library.
  for (int i = 0; i < 200; ++i) {
    std::vector<Ball> balls = {
        ballAt(100.0f + offset(random), 200.0f + offset(random), 7, mass(random), 0, speed(random), speed(random)),
        ballAt(100.0f + offset(random), 200.0f + offset(random), 5, mass(random), 1, speed(random), speed(random))};
    // Copied before the call, because resolvePair overwrites the velocities the expected values
    // are worked out from.
    const Ball b1 = balls[0], b2 = balls[1];
    resolvePair({{&balls[0], &balls[1]}}, 0);

    const float ox = b1.x - b2.x, oy = b1.y - b2.y;
    const float d = std::sqrt(ox * ox + oy * oy);
    // The normal points from b1 to b2, against the direction of ox and oy; the sign does not
    // matter for the distance, since both are squared.
    const float nx = (b2.x - b1.x) / d, ny = (b2.y - b1.y) / d;
    // The speed of b1 relative to b2 along the normal: positive when they approach, negative when
    // they part.
    const float a = ((b1.vy - b2.vy) * ny) + ((b1.vx - b2.vx) * nx);
    const float k = (a + a) / (b1.mass + b2.mass);
    const float expected[] = {b1.vx - ((k * b2.mass) * nx) * 0.96f, b1.vy - ((k * b2.mass) * ny) * 0.96f,
                              b2.vx + ((k * b1.mass) * nx) * 0.96f, b2.vy + ((k * b1.mass) * ny) * 0.96f};
    const float actual[] = {balls[0].vx, balls[0].vy, balls[1].vx, balls[1].vy};
    for (int j = 0; j < 4; ++j) ASSERT_EQ(bitsOf(actual[j]), bitsOf(expected[j])) << "case " << i << " value " << j;
    // Counts the cases where the other grouping gives different bits. If none did, the comparisons
    // above would pass for either order and prove nothing, hence the check after the loop that
    // both counts are above zero.
    factorGroupedWithNormal += bitsOf(b1.vx - (k * b2.mass) * (nx * 0.96f)) != bitsOf(expected[0]) ? 1 : 0;
    massGroupedWithNormal += bitsOf(b2.vy + (k * (b1.mass * ny)) * 0.96f) != bitsOf(expected[3]) ? 1 : 0;

    // In exact arithmetic: momentum kept, tangential speed kept, normal speed times -0.92.
    const auto normalSpeed = [&](const Ball& p, const Ball& q) { return (p.vx - q.vx) * nx + (p.vy - q.vy) * ny; };
    const auto tangentSpeed = [&](const Ball& p) { return -p.vx * ny + p.vy * nx; };
    // The two changes together take k * (m1 + m2) * 0.96 = 2a * 0.96 off the normal speed, which
    // leaves a - 1.92a = -0.92a.
    EXPECT_NEAR(normalSpeed(balls[0], balls[1]), -0.92f * a, 1e-3);
    EXPECT_NEAR(tangentSpeed(balls[0]), tangentSpeed(b1), 1e-3);
    EXPECT_NEAR(tangentSpeed(balls[1]), tangentSpeed(b2), 1e-3);
    // The tolerance is wider here because multiplying by masses of up to 300 magnifies the
    // rounding of the velocities.
    EXPECT_NEAR(b1.mass * balls[0].vx + b2.mass * balls[1].vx, b1.mass * b1.vx + b2.mass * b2.vx, 0.05);
    EXPECT_NEAR(b1.mass * balls[0].vy + b2.mass * balls[1].vy, b1.mass * b1.vy + b2.mass * b2.vy, 0.05);
  }
  EXPECT_GT(factorGroupedWithNormal, 0) << "the cases cannot tell the groupings apart";
  EXPECT_GT(massGroupedWithNormal, 0) << "the cases cannot tell the groupings apart";
}

TEST(ResolvePair, PairListedTwiceActsTwiceOnTheVelocitiesLeftByTheFirst) {
  std::vector<Ball> balls = {ballAt(100, 100, 10, 100, 0, 10, 0), ballAt(120, 100, 10, 100, 1)};
  // The second entry names the same balls the other way round. That flips both the normal and the
  // velocity difference, so the response is the same as for the first order.
  const std::vector<CollisionPair> pairs = {{&balls[0], &balls[1]}, {&balls[1], &balls[0]}};
  resolvePair(pairs, 0);
  const float afterFirst = balls[0].vx - balls[1].vx;
  EXPECT_NEAR(afterFirst, -0.92f * 10.0f, 1e-5);
  resolvePair(pairs, 1);
  // Two responses multiply the normal speed by -0.92 twice: 10 becomes -9.2 and then 8.464.
  EXPECT_NEAR(balls[0].vx - balls[1].vx, 0.8464f * 10.0f, 1e-4);
  // With equal masses, kept momentum means that the sum of the velocities stays 10.
  EXPECT_NEAR(balls[0].vx + balls[1].vx, 10.0f, 1e-5);
  EXPECT_GT(balls[0].vx - balls[1].vx, 0.0f);  // the sense along the normal they had before
}

TEST(ResolvePair, PairWithoutANormalIsLeftAlone) {
  struct Case {
    const char* name;
    Ball b1, b2;
  };
  // Coincident centres give a distance of 0. In the second case the offset of 6e38 overflows to
  // infinity, and dividing infinity by infinity would give NaN.
  const Case cases[] = {
      {"coincident centres", ballAt(100, 100, 10, 100, 0, 3, 4), ballAt(100, 100, 10, 100, 1, -1, 2)},
      {"distance beyond the float range", ballAt(-3e38f, 0, 10, 100, 0, 3, 4), ballAt(3e38f, 0, 10, 100, 1, -1, 2)},
  };
  for (const Case& c : cases) {
    std::vector<Ball> balls = {c.b1, c.b2};
    const std::vector<CollisionPair> pairs = {{&balls[0], &balls[1]}};
    const int traps = sim_test::floatingPointTrapsOf([&] { resolvePair(pairs, 0); });
    // An invalid operation is caught here even if its NaN never reaches a velocity.
    EXPECT_EQ(traps & FE_INVALID, 0) << c.name;
    EXPECT_EQ(bitsOf(balls[0].vx), bitsOf(c.b1.vx)) << c.name;
    EXPECT_EQ(bitsOf(balls[0].vy), bitsOf(c.b1.vy)) << c.name;
    EXPECT_EQ(bitsOf(balls[1].vx), bitsOf(c.b2.vx)) << c.name;
    EXPECT_EQ(bitsOf(balls[1].vy), bitsOf(c.b2.vy)) << c.name;
  }
  // Coincident centres must not even divide by zero on the way.
  std::vector<Ball> balls = {ballAt(100, 100, 10, 100, 0, 3, 4), ballAt(100, 100, 10, 100, 1)};
  EXPECT_EQ(sim_test::floatingPointTrapsOf([&] { resolvePair({{&balls[0], &balls[1]}}, 0); }), 0);
}

}  // namespace
