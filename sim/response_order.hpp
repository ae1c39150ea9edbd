#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/world.hpp"
#include "sim/sub_step_scratch.hpp"

// Lets the four response workers run at once and still give exactly the result of resolving the
// pairs one after another in index order, whatever the timing of the threads: a pair is resolved
// only once every lower-indexed pair that shares one of its balls has been. A worker waits only
// where its range really depends on another's; per-ball locks alone would leave the order to chance.
class ResponseOrder {
 public:
  // Engine thread, while no worker runs: finds each pair's predecessors on its two balls.
  void prepare(const std::vector<CollisionPair>& pairList, const Ball* firstBall, std::size_t ballCount,
               const std::array<std::int32_t, 4>& counts, SubStepScratch& scratch);

  // Response worker `worker`: resolves its range in increasing index order.
  void run(std::size_t worker, const std::vector<CollisionPair>& pairList);

 private:
  void waitUntilResolved(std::uint32_t pair, std::size_t worker);

  // One cache line each, so that a worker publishing its progress does not disturb the others.
  struct alignas(64) Progress {
    std::atomic<std::uint32_t> next{0};  // every pair of the range below this index is resolved
  };

  std::array<std::uint32_t, 5> bounds{};  // range j is [bounds[j], bounds[j + 1])
  std::array<Progress, 4> progress;
  const std::uint32_t* previousOfFirst = nullptr;
  const std::uint32_t* previousOfSecond = nullptr;
};

// The work of response worker `worker`: resolvePair over its range of the pair list.
void responsePass(const std::vector<CollisionPair>& pairList, std::size_t worker, ResponseOrder& order);
