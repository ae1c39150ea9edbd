#include "sim/response_order.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "sim/bit_pieces.hpp"
#include "sim/response_pass.hpp"
#include "sim/response_phase_times.hpp"
#include "sim/worker_thread.hpp"

namespace {

// How long a worker keeps looking before it yields, where the workers have cores of their own:
// about what a range's work takes in the settled piles.
constexpr auto spinBeforeYield = std::chrono::microseconds(50);

}  // namespace

ProfileClock::duration responsePatience(ResponseWait wait, int cores) {
  switch (wait) {
    case ResponseWait::yieldAtOnce: return ProfileClock::duration::zero();
    case ResponseWait::spinFirst: return spinBeforeYield;
    case ResponseWait::byCoreCount: break;
  }
  // The engine thread waits in a join meanwhile, so the four workers need four cores.
  const bool coreEach = cores >= static_cast<int>(responseWorkerCount);
  return coreEach ? ProfileClock::duration(spinBeforeYield) : ProfileClock::duration::zero();
}

void ResponseOrder::prepare(const std::vector<CollisionPair>& pairList, const Ball* firstBall, std::size_t ballCount,
                            const std::array<std::int32_t, responseWorkerCount>& counts, SubStepScratch& scratch,
                            ProfileClock::duration waitBeforeYield) {
  patience = waitBeforeYield;
  bounds[0] = 0;
  for (std::size_t j = 0; j < responseWorkerCount; ++j)
    bounds[j + 1] = bounds[j] + static_cast<std::uint32_t>(counts[j]);

  const std::size_t pairCount = pairList.size();
  // resize, not assign: it grows the storage geometrically, so it stops growing once it has
  // met the largest pair list.
  scratch.pairResolved.resize(pairCount + responseWorkerCount * lineBytes);
  std::fill(scratch.pairResolved.begin(), scratch.pairResolved.end(), std::uint8_t{0});
  scratch.pairsSetAside.resize(pairCount + responseWorkerCount * lineBytes / sizeof(std::uint32_t));
  scratch.dependencies.complete(pairList, firstBall, ballCount);
  previousOfFirst = scratch.dependencies.previousOfFirst();
  previousOfSecond = scratch.dependencies.previousOfSecond();
  resolved = scratch.pairResolved.data();
  setAside = scratch.pairsSetAside.data();
}

bool ResponseOrder::ready(std::uint32_t pair) const {
  const auto done = [this](std::uint32_t other) {
    return other == PairDependencies::noPair ||
           AtomicRef<std::uint8_t>(flagOf(other)).load(std::memory_order_acquire) != 0;
  };
  return done(previousOfFirst[pair]) && done(previousOfSecond[pair]);
}

void ResponseOrder::resolve(const std::vector<CollisionPair>& pairList, std::uint32_t pair) {
  resolvePair(pairList, pair);
  AtomicRef<std::uint8_t>(flagOf(pair)).store(1, std::memory_order_release);
}

std::uint32_t ResponseOrder::sweepRange(const std::vector<CollisionPair>& pairList, std::uint32_t from,
                                        std::uint32_t to, std::uint32_t* waiting, std::uint32_t& waitingCount,
                                        bool untilOneResolved) {
  for (std::uint32_t i = from; i < to; ++i) {
    // A pair waits behind every earlier pair of this range that is still set aside and shares a
    // ball with it; ready() sees that, since such a pair is the nearest lower one on that ball.
    if (ready(i)) {
      resolve(pairList, i);
      if (untilOneResolved) return i + 1;
    } else {
      waiting[waitingCount++] = i;
    }
  }
  return to;
}

void ResponseOrder::run(std::size_t worker, const std::vector<CollisionPair>& pairList) {
  ResponseWorkerTimes* const times = trace ? &trace->workers[worker] : nullptr;
  const auto mark = [this, times](std::int64_t& at) {
    if (times) at = nanosecondsBetween(traceOrigin, ProfileClock::now());
  };
  // The slots of this range's own pairs hold what it sets aside, so the workers never share one.
  std::uint32_t* const waiting = setAside + bounds[worker] + worker * (lineBytes / sizeof(std::uint32_t));
  std::uint32_t waitingCount = 0;
  const std::uint32_t end = bounds[worker + 1];
  // The first sweep in two parts, up to the first pair resolved and the rest, so that the time to
  // that pair can be seen.
  const std::uint32_t next = sweepRange(pairList, bounds[worker], end, waiting, waitingCount, true);
  if (times) {
    times->pairs = end - bounds[worker];
    mark(times->firstPair);
  }
  sweepRange(pairList, next, end, waiting, waitingCount, false);
  if (times) {
    mark(times->firstSweep);
    times->setAside = waitingCount;
  }
  // The lowest unresolved pair of all always has its predecessors resolved, so every sweep of
  // some worker makes progress and this ends. The set-aside list stays in increasing order, so a
  // chain set aside is resolved in one sweep once its head is free.
  ProfileClock::time_point fruitlessSince{};
  while (waitingCount > 0) {
    std::int64_t sweepStart = 0;
    mark(sweepStart);
    std::uint32_t kept = 0;
    for (std::uint32_t k = 0; k < waitingCount; ++k) {
      const std::uint32_t pair = waiting[k];
      if (ready(pair)) {
        resolve(pairList, pair);
      } else {
        waiting[kept++] = pair;
      }
    }
    if (kept == waitingCount) {
      // Nothing freed yet: another worker has to get on first. Where each has a core of its own,
      // the one waited for is running and frees a pair soon, so keep looking for a while; a
      // yield on a busy machine gives the core to whatever else runs there for a whole time
      // slice. Only a longer wait, or a machine with fewer cores than workers, where the one
      // waited for may need this very core, gives the processor away.
      const auto waitNow = ProfileClock::now();
      if (fruitlessSince == ProfileClock::time_point{}) fruitlessSince = waitNow;
      if (waitNow - fruitlessSince >= patience) {
        yieldCore();
        fruitlessSince = ProfileClock::time_point{};
      }
      if (times) times->waiting += nanosecondsBetween(traceOrigin, ProfileClock::now()) - sweepStart;
    } else {
      fruitlessSince = ProfileClock::time_point{};
    }
    waitingCount = kept;
  }
  if (times) mark(times->done);
}

void responsePass(const std::vector<CollisionPair>& pairList, std::size_t worker, ResponseOrder& order) {
  order.run(worker, pairList);
}
