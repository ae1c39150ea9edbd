#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "sim/frame_update.hpp"
#include "sim/response_order.hpp"
#include "sim/response_pass.hpp"
#include "sim/usable_cores.hpp"
#include "tests/sim/sim_test_balls.hpp"

namespace {

using sim_test::ballAt;
using sim_test::bitsOf;

// A crowd of balls on a small patch with random velocities, and a pair list that names them in
// random order, the same pair often more than once: many pairs of one range wait on another's.
struct Crowd {
  std::vector<Ball> balls;
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

Crowd makeCrowd(std::uint32_t seed, std::size_t ballCount, std::size_t pairCount) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> position(0.0f, 40.0f);
  std::uniform_real_distribution<float> speed(-50.0f, 50.0f);
  std::uniform_real_distribution<float> mass(40.0f, 300.0f);
  std::uniform_int_distribution<std::size_t> pick(0, ballCount - 1);
  Crowd crowd;
  for (std::size_t i = 0; i < ballCount; ++i) {
    crowd.balls.push_back(ballAt(position(random), position(random), 5, mass(random), static_cast<std::int32_t>(i),
                                 speed(random), speed(random)));
  }
  while (crowd.pairs.size() < pairCount) {
    const std::size_t first = pick(random), second = pick(random);
    if (first != second) crowd.pairs.emplace_back(first, second);
  }
  return crowd;
}

std::vector<CollisionPair> pairListOf(std::vector<Ball>& balls, const Crowd& crowd) {
  std::vector<CollisionPair> pairList;
  for (const auto& [first, second] : crowd.pairs) pairList.push_back({&balls[first], &balls[second]});
  return pairList;
}

// The four workers, waiting on each other as `wait` says on this machine's cores.
void runFourWorkers(std::vector<Ball>& balls, const std::vector<CollisionPair>& pairList,
                    ResponseWait wait = ResponseWait::byCoreCount) {
  const std::array<std::int32_t, 4> counts = chunkCounts(static_cast<std::int32_t>(pairList.size()));
  SubStepScratch scratch;
  ResponseOrder order;
  order.prepare(pairList, balls.data(), balls.size(), counts, scratch, responsePatience(wait, usableCores()));
  std::array<std::thread, 4> workers;
  for (std::size_t j = 0; j < workers.size(); ++j) {
    workers[j] = std::thread([&pairList, j, &order] { responsePass(pairList, j, order); });
  }
  for (std::thread& worker : workers) worker.join();
}

TEST(ResponseOrder, FourWorkersGiveTheBitsOfIndexOrder) {
  struct Shape {
    std::size_t balls, pairs;
  };
  // From a few pairs on two balls (every pair depends on the one before) to many on many, and
  // sparse lists where most pairs of a range share no ball with another range.
  const Shape shapes[] = {{2, 1}, {2, 3}, {2, 7}, {3, 10}, {5, 103}, {12, 400}, {60, 2000}, {400, 300}, {1000, 2000}};
  // Both ways of waiting on another range, whatever this machine's cores would choose.
  for (const ResponseWait wait : {ResponseWait::yieldAtOnce, ResponseWait::spinFirst}) {
    std::uint32_t seed = 1;
    for (const Shape& shape : shapes) {
      for (int repeat = 0; repeat < 20; ++repeat, ++seed) {
        const Crowd crowd = makeCrowd(seed, shape.balls, shape.pairs);
        std::vector<Ball> inOrder = crowd.balls;
        const std::vector<CollisionPair> serialList = pairListOf(inOrder, crowd);
        for (std::size_t i = 0; i < serialList.size(); ++i) resolvePair(serialList, i);

        std::vector<Ball> parallel = crowd.balls;
        runFourWorkers(parallel, pairListOf(parallel, crowd), wait);
        for (std::size_t i = 0; i < parallel.size(); ++i) {
          ASSERT_EQ(bitsOf(parallel[i].vx), bitsOf(inOrder[i].vx)) << "seed " << seed << " ball " << i;
          ASSERT_EQ(bitsOf(parallel[i].vy), bitsOf(inOrder[i].vy)) << "seed " << seed << " ball " << i;
        }
      }
    }
  }
}

TEST(ResponseOrder, EmptyPairListChangesNothing) {
  std::vector<Ball> balls = {ballAt(1, 2, 3, 4, 0, 5, 6)};
  runFourWorkers(balls, {});
  EXPECT_EQ(balls[0].vx, 5.0f);
  EXPECT_EQ(balls[0].vy, 6.0f);
}

}  // namespace
