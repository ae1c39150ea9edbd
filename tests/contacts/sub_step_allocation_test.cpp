// A sub-step allocates its pair list as it grows (the fast pass: once) and one record per worker
// it starts, and nothing else: the contact pass's grid and neighbour lists and the response order
// live in storage that is kept from one sub-step to the next.
#include <gtest/gtest.h>

#include <vector>

#include "sim/frame_update.hpp"
#include "sim/keyboard_step.hpp"
#include "sim/worker_thread.hpp"

#include "tools/allocation_counter/allocation_counter.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr std::int32_t warmSubSteps = 40;  // the kept storage grows to the size of the world
constexpr std::int32_t countedSubSteps = 40;
constexpr std::int32_t workersPerSubStep = 6;

std::uint64_t allocationsOf(auto&& work) {
  const std::uint64_t before = allocationCount();
  work();
  return allocationCount() - before;
}

// What growing an empty pair list to `pairs` entries costs: the double loop appends one pair at a
// time, the fast pass once: it gives the list room for about as many pairs as the last pass found.
std::uint64_t pairListGrowth(ContactMethod method, std::uint64_t pairs) {
  const std::vector<CollisionPair> found(pairs);
  return allocationsOf([method, pairs, &found] {
    std::vector<CollisionPair> pairList;
    if (method == ContactMethod::fast) {
      pairList.insert(pairList.end(), found.begin(), found.end());
    } else {
      for (std::uint64_t i = 0; i < pairs; ++i) pairList.push_back(CollisionPair{});
    }
  });
}

// A pile: rows of touching balls on the floor, with heavy balls resting on top, so that every
// sub-step has thousands of contacts, and the heavy balls keep pressing in.
std::vector<Ball> pile(const BuildConfiguration& configuration) {
  std::vector<Ball> balls;
  const auto r = static_cast<float>(configuration.radiusBase);
  const auto floor = static_cast<float>(configuration.screenHeight);
  for (std::int32_t row = 0; row < 12; ++row) {
    for (float x = r + static_cast<float>(row % 2) * r; x + r <= static_cast<float>(configuration.screenWidth);
         x += 2.0f * r) {
      Ball ball;
      ball.x = x;
      ball.y = floor - r - static_cast<float>(row) * 1.7f * r;
      ball.radius = r;
      ball.mass = 40.0f * r;
      ball.gravity = 7000.0f;
      ball.id = static_cast<std::int32_t>(balls.size());
      balls.push_back(ball);
    }
  }
  for (std::int32_t i = 0; i < 4; ++i) {
    Ball heavy = heavyBall(configuration, static_cast<std::int32_t>(balls.size()));
    heavy.x = 200.0f + 200.0f * static_cast<float>(i);
    heavy.y = floor - 24.0f * r - heavyBallRadius;
    balls.push_back(heavy);
  }
  return balls;
}

class SubStepAllocations : public testing::TestWithParam<ContactMethod> {};

TEST_P(SubStepAllocations, OnlyThePairListGrowsAndTheWorkersStart) {
  const std::uint64_t perWorkerStart = allocationsOf([] { startWorker(WorkerStartPolicy{}, [] {}).join(); });
  ASSERT_GT(perWorkerStart, 0u);  // the counter sees the library's allocations

  World world(configurationA);
  world.contactMethod = GetParam();
  world.ballList = pile(configurationA);
  world.timeScale = 0.12f;
  for (std::int32_t step = 0; step < warmSubSteps; ++step) subStep(world, FrameInput{}, frameTime);

  std::uint64_t pairsSeen = 0;
  for (std::int32_t step = 0; step < countedSubSteps; ++step) {
    const std::uint64_t pairsBefore = world.workspace().profile.pairsFound;
    const std::uint64_t made = allocationsOf([&world] { subStep(world, FrameInput{}, frameTime); });
    const std::uint64_t pairs = world.workspace().profile.pairsFound - pairsBefore;
    pairsSeen += pairs;
    EXPECT_EQ(made, workersPerSubStep * perWorkerStart + pairListGrowth(GetParam(), pairs))
        << "sub-step " << step << " with " << pairs << " pairs";
  }
  EXPECT_GT(pairsSeen, countedSubSteps * world.ballList.size());  // about three contacts per ball
}

INSTANTIATE_TEST_SUITE_P(BothMethods, SubStepAllocations, testing::Values(ContactMethod::fast, ContactMethod::brute),
                         [](const testing::TestParamInfo<ContactMethod>& param) {
                           return std::string(param.param == ContactMethod::fast ? "fast" : "brute");
                         });

}  // namespace
