#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "sim/contact_pass.hpp"
#include "sim/integration_pass.hpp"
#include "sim/keyboard_step.hpp"
#include "tests/sim/sim_test_balls.hpp"

namespace {

using sim_test::ballAt;
using sim_test::bitsOf;

using IndexPair = std::pair<std::ptrdiff_t, std::ptrdiff_t>;

std::vector<IndexPair> indicesOf(const std::vector<CollisionPair>& pairs, const std::vector<Ball>& balls) {
  std::vector<IndexPair> indices;
  for (const CollisionPair& pair : pairs) indices.emplace_back(pair.first - balls.data(), pair.second - balls.data());
  return indices;
}

TEST(ContactPass, OverlappingPairIsRecordedOnceAndPushedApart) {
  // Radius 10 each, 15 apart: overlap 5, D = 15, o = -2.5.
  std::vector<Ball> balls = {ballAt(100, 50, 10, 400, 0, 3, 4), ballAt(115, 50, 10, 400, 1, -3, -4)};
  std::vector<CollisionPair> pairs;
  contactPassBrute(balls, pairs);

  EXPECT_EQ(indicesOf(pairs, balls), (std::vector<IndexPair>{{0, 1}}));  // the reverse test fails
  EXPECT_EQ(bitsOf(balls[0].x), bitsOf(97.5f));
  // q is measured from p's new centre but divided by the old distance.
  const float expectedQ = 115.0f + ((97.5f - 115.0f) * -2.5f) / 15.0f;
  EXPECT_EQ(bitsOf(balls[1].x), bitsOf(expectedQ));
  EXPECT_NEAR(balls[1].x, 115.0 + 43.75 / 15.0, 1e-5);
  EXPECT_NEAR(balls[1].x - balls[0].x, 20.0 + 25.0 / 60.0, 1e-5);
  EXPECT_EQ(balls[0].y, 50.0f);
  EXPECT_EQ(balls[1].y, 50.0f);
  // Velocities are the response's business.
  EXPECT_EQ(balls[0].vx, 3.0f);
  EXPECT_EQ(balls[1].vy, -4.0f);
}

TEST(ContactPass, SeparationFollowsTheLineThroughTheCentres) {
  // A 3-4-5 offset: both move along (0.6, 0.8).
  std::vector<Ball> balls = {ballAt(100, 100, 5, 40, 0), ballAt(106, 108, 5, 40, 1)};
  std::vector<CollisionPair> pairs;
  contactPassBrute(balls, pairs);
  ASSERT_EQ(pairs.size(), 2u);  // touching: 10 apart exactly, found from both sides
  const float o = ((10.0f - 5.0f) - 5.0f) * 0.5f;
  EXPECT_EQ(o, 0.0f);
  // Exactly touching pairs do not move.
  EXPECT_EQ(balls[0].x, 100.0f);
  EXPECT_EQ(balls[1].y, 108.0f);

  std::vector<Ball> overlapping = {ballAt(100, 100, 10, 40, 0), ballAt(106, 108, 10, 40, 1)};
  pairs.clear();
  contactPassBrute(overlapping, pairs);
  const float dx = -6.0f, dy = -8.0f, d = 10.0f;
  const float oo = ((d - 10.0f) - 10.0f) * 0.5f;
  const float px = 100.0f - (dx * oo) / d;
  const float py = 100.0f - (dy * oo) / d;
  EXPECT_EQ(bitsOf(overlapping[0].x), bitsOf(px));
  EXPECT_EQ(bitsOf(overlapping[0].y), bitsOf(py));
  EXPECT_EQ(bitsOf(overlapping[1].x), bitsOf(106.0f + ((px - 106.0f) * oo) / d));
  EXPECT_EQ(bitsOf(overlapping[1].y), bitsOf(108.0f + ((py - 108.0f) * oo) / d));
}

TEST(ContactPass, TouchingPairIsRecordedInBothOrders) {
  std::vector<Ball> balls = {ballAt(100, 50, 10, 400, 0), ballAt(120, 50, 10, 400, 1)};
  std::vector<CollisionPair> pairs;
  contactPassBrute(balls, pairs);
  EXPECT_EQ(indicesOf(pairs, balls), (std::vector<IndexPair>{{0, 1}, {1, 0}}));
  EXPECT_EQ(balls[0].x, 100.0f);
  EXPECT_EQ(balls[1].x, 120.0f);
}

TEST(ContactPass, BallsApartOrAloneOrSharingAnIdAreNotPaired) {
  struct Case {
    const char* name;
    std::vector<Ball> balls;
  };
  const Case cases[] = {
      {"no balls", {}},
      {"one ball", {ballAt(100, 50, 10, 400, 0)}},
      {"just apart", {ballAt(100, 50, 10, 400, 0), ballAt(120.001f, 50, 10, 400, 1)}},
      {"far apart diagonally", {ballAt(100, 50, 10, 400, 0), ballAt(114.2f, 64.2f, 10, 400, 1)}},
      // The test is on id, not on which record it is: two records with one id are never tested.
      {"overlapping with one id", {ballAt(100, 50, 10, 400, 7), ballAt(105, 50, 10, 400, 7)}},
  };
  for (const Case& c : cases) {
    std::vector<Ball> balls = c.balls;
    std::vector<CollisionPair> pairs;
    contactPassBrute(balls, pairs);
    EXPECT_TRUE(pairs.empty()) << c.name;
    for (std::size_t i = 0; i < balls.size(); ++i) {
      EXPECT_EQ(bitsOf(balls[i].x), bitsOf(c.balls[i].x)) << c.name;
      EXPECT_EQ(bitsOf(balls[i].y), bitsOf(c.balls[i].y)) << c.name;
    }
  }
}

TEST(ContactPass, LaterTestsSeeTheMovedCentres) {
  // Three in a row, 1 and 2 not touching at first: separating 0 and 1 pushes 1 into 2, which the
  // outer loop at 1 then finds; that pushes 1 back into 0, but the loop has passed that pair.
  std::vector<Ball> balls = {ballAt(100, 50, 10, 400, 0), ballAt(115, 50, 10, 400, 1), ballAt(137, 50, 10, 400, 2)};
  std::vector<CollisionPair> pairs;
  contactPassBrute(balls, pairs);
  EXPECT_EQ(indicesOf(pairs, balls), (std::vector<IndexPair>{{0, 1}, {1, 2}}));

  const float oneAfterFirst = 115.0f + ((97.5f - 115.0f) * -2.5f) / 15.0f;
  const float dx = oneAfterFirst - 137.0f;
  const float d = std::sqrt(dx * dx + 0.0f * 0.0f);
  const float o = ((d - 10.0f) - 10.0f) * 0.5f;
  const float oneAfterSecond = oneAfterFirst - (dx * o) / d;
  EXPECT_EQ(bitsOf(balls[0].x), bitsOf(97.5f));
  EXPECT_EQ(bitsOf(balls[1].x), bitsOf(oneAfterSecond));
  EXPECT_EQ(bitsOf(balls[2].x), bitsOf(137.0f + ((oneAfterSecond - 137.0f) * o) / d));
  EXPECT_LT(balls[1].x - balls[0].x, 20.0f);  // overlapping again, left for the next sub-step
}

TEST(ContactPass, CoincidentCentresArePushedApartAlongXWithoutNonNumbers) {
  struct Case {
    const char* name;
    float x, y, radiusP, radiusQ;
  };
  // Two heavy balls dropped on the spawn point, and less round numbers.
  const Case cases[] = {
      {"two spawned balls", 580, 330, 42, 42},
      {"configuration C's spawn", 683, 384, 42, 42},
      {"unequal radii", 100.3f, 50.7f, 3.1f, 2.2f},
      {"tiny balls", 0.5f, 0.5f, 1e-3f, 2e-3f},
  };
  for (const Case& c : cases) {
    std::vector<Ball> balls = {ballAt(c.x, c.y, c.radiusP, 100, 0), ballAt(c.x, c.y, c.radiusQ, 100, 1)};
    std::vector<CollisionPair> pairs;
    const int traps = sim_test::floatingPointTrapsOf([&] { contactPassBrute(balls, pairs); });
    EXPECT_EQ(traps, 0) << c.name << ": a division by zero or an invalid operation";
    EXPECT_FALSE(sim_test::anyNonNumber(balls[0])) << c.name;
    EXPECT_FALSE(sim_test::anyNonNumber(balls[1])) << c.name;
    ASSERT_FALSE(pairs.empty()) << c.name;  // still recorded
    EXPECT_EQ(indicesOf(pairs, balls)[0], (IndexPair{0, 1})) << c.name;
    // p to the right, q to the left, on the line y of both.
    EXPECT_GT(balls[0].x, balls[1].x) << c.name;
    EXPECT_EQ(balls[0].y, c.y) << c.name;
    EXPECT_EQ(balls[1].y, c.y) << c.name;
    // They end touching: the sum of the radii apart, to the rounding of the two positions.
    const float ulp = std::nextafter(c.x + c.radiusP, 1e9f) - (c.x + c.radiusP);
    EXPECT_NEAR(balls[0].x - balls[1].x, c.radiusP + c.radiusQ, 2 * ulp) << c.name;
  }
}

TEST(ContactPass, SpawnedBallsOnOnePointEndExactlyTouching) {
  std::vector<Ball> balls = {heavyBall(configurationB, 0), heavyBall(configurationB, 1)};
  std::vector<CollisionPair> pairs;
  contactPassBrute(balls, pairs);
  EXPECT_EQ(balls[0].x, 622.0f);
  EXPECT_EQ(balls[1].x, 538.0f);
  // Exactly touching, so the reverse test passes too and moves nothing.
  EXPECT_EQ(indicesOf(pairs, balls), (std::vector<IndexPair>{{0, 1}, {1, 0}}));
}

TEST(ContactPass, NearlyCoincidentCentresThrowTheSecondBallFarAndTheWallBringsItBack) {
  // D is tiny against the overlap, so q moves by far more than half of it: beyond the left wall.
  std::vector<Ball> balls = {ballAt(500, 300, 10, 400, 0),
                             ballAt(std::nextafter(500.0f, 0.0f), 300, 10, 400, 1, -2, 0)};
  std::vector<CollisionPair> pairs;
  EXPECT_EQ(sim_test::floatingPointTrapsOf([&] { contactPassBrute(balls, pairs); }), 0);
  EXPECT_EQ(indicesOf(pairs, balls), (std::vector<IndexPair>{{0, 1}}));
  EXPECT_NEAR(balls[0].x, 510.0f, 1e-3f);  // p: half the overlap, straight away from q
  EXPECT_LT(balls[1].x, -1e5f);            // q: thrown beyond the left wall
  EXPECT_TRUE(std::isfinite(balls[1].x));
  moveBall(balls[1], 0.0f, 0.12f, configurationB);
  EXPECT_EQ(balls[1].x, 10.0f);
  EXPECT_EQ(balls[1].vx, -2.0f * -0.62f);
}

TEST(ContactPass, SeparationKeepsItsOrderOfOperationsBitForBit) {
  // Two overlapping balls at untidy offsets near the origin, where the fine spacing of the floats
  // keeps the rounding of each step visible: the bits of both new centres pin the order, and over
  // the cases each other grouping must show up.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> offset(-9.0f, 9.0f);
  std::uniform_real_distribution<float> radius(2.0f, 8.0f);
  int radiiSummedFirst = 0;  // (D - (rp + rq)) * 0.5
  int ratioTakenFirst = 0;   // dx * (o / D)
  int cases = 0;
  while (cases < 200) {
    const Ball p = ballAt(1.0f + offset(random), 2.0f + offset(random), radius(random), 100, 0);
    const Ball q = ballAt(1.0f + offset(random), 2.0f + offset(random), radius(random), 100, 1);
    const float dx = p.x - q.x, dy = p.y - q.y;
    const float reach = p.radius + q.radius;
    if (!(reach * reach >= dx * dx + dy * dy)) continue;
    ++cases;
    std::vector<Ball> balls = {p, q};
    std::vector<CollisionPair> pairs;
    contactPassBrute(balls, pairs);
    ASSERT_FALSE(pairs.empty());

    const float d = std::sqrt(dx * dx + dy * dy);
    const float o = ((d - p.radius) - q.radius) * 0.5f;
    const float px = p.x - (dx * o) / d;
    const float py = p.y - (dy * o) / d;
    const float qx = q.x + ((px - q.x) * o) / d;
    const float qy = q.y + ((py - q.y) * o) / d;
    if (pairs.size() == 1) {  // a second entry would have moved them again
      ASSERT_EQ(bitsOf(balls[0].x), bitsOf(px)) << "case " << cases;
      ASSERT_EQ(bitsOf(balls[0].y), bitsOf(py)) << "case " << cases;
      ASSERT_EQ(bitsOf(balls[1].x), bitsOf(qx)) << "case " << cases;
      ASSERT_EQ(bitsOf(balls[1].y), bitsOf(qy)) << "case " << cases;
    }
    radiiSummedFirst += bitsOf((d - (p.radius + q.radius)) * 0.5f) != bitsOf(o) ? 1 : 0;
    ratioTakenFirst += bitsOf(p.x - dx * (o / d)) != bitsOf(px) ? 1 : 0;
  }
  EXPECT_GT(radiiSummedFirst, 0) << "the cases cannot tell the groupings apart";
  EXPECT_GT(ratioTakenFirst, 0) << "the cases cannot tell the groupings apart";
}

}  // namespace
