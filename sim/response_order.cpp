#include "sim/response_order.hpp"

#include <thread>

#include "sim/response_pass.hpp"

namespace {

// Polls of another worker's progress before the waiting worker starts yielding between them.
constexpr std::uint32_t spinPolls = 64;

}  // namespace

void ResponseOrder::prepare(const std::vector<CollisionPair>& pairList, const Ball* firstBall, std::size_t ballCount,
                            const std::array<std::int32_t, 4>& counts, SubStepScratch& scratch) {
  bounds[0] = 0;
  for (std::size_t j = 0; j < 4; ++j) {
    bounds[j + 1] = bounds[j] + static_cast<std::uint32_t>(counts[j]);
    progress[j].next.store(bounds[j], std::memory_order_relaxed);
  }

  const std::size_t pairCount = pairList.size();
  scratch.previousPairOfFirst.resize(pairCount);
  scratch.previousPairOfSecond.resize(pairCount);
  scratch.lastPairOfBall.assign(ballCount, SubStepScratch::noPair);
  for (std::size_t i = 0; i < pairCount; ++i) {
    const auto first = static_cast<std::size_t>(pairList[i].first - firstBall);
    const auto second = static_cast<std::size_t>(pairList[i].second - firstBall);
    scratch.previousPairOfFirst[i] = scratch.lastPairOfBall[first];
    scratch.previousPairOfSecond[i] = scratch.lastPairOfBall[second];
    scratch.lastPairOfBall[first] = static_cast<std::uint32_t>(i);
    scratch.lastPairOfBall[second] = static_cast<std::uint32_t>(i);
  }
  previousOfFirst = scratch.previousPairOfFirst.data();
  previousOfSecond = scratch.previousPairOfSecond.data();
}

void ResponseOrder::waitUntilResolved(std::uint32_t pair, std::size_t worker) {
  if (pair == SubStepScratch::noPair || pair >= bounds[worker]) return;  // none, or earlier in this range
  std::size_t owner = 0;
  while (pair >= bounds[owner + 1]) ++owner;
  const std::atomic<std::uint32_t>& next = progress[owner].next;
  // The wait is short (a pile's ranges hand on to each other within microseconds), so the worker
  // polls instead of sleeping: a sleeping waiter would need a wake-up call after every pair the
  // other worker resolves. It yields the processor between polls, so that on a busy machine the
  // worker it waits for can run.
  for (std::uint32_t polls = 0; next.load(std::memory_order_acquire) <= pair; ++polls) {
    if (polls >= spinPolls) std::this_thread::yield();
  }
}

void ResponseOrder::run(std::size_t worker, const std::vector<CollisionPair>& pairList) {
  std::atomic<std::uint32_t>& next = progress[worker].next;
  for (std::uint32_t i = bounds[worker]; i < bounds[worker + 1]; ++i) {
    waitUntilResolved(previousOfFirst[i], worker);
    waitUntilResolved(previousOfSecond[i], worker);
    resolvePair(pairList, i);
    next.store(i + 1, std::memory_order_release);
  }
}

void responsePass(const std::vector<CollisionPair>& pairList, std::size_t worker, ResponseOrder& order) {
  order.run(worker, pairList);
}
