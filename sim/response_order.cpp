#include "sim/response_order.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "sim/bit_pieces.hpp"
#include "sim/response_pass.hpp"
#include "sim/response_timeline.hpp"
#include "sim/usable_cores.hpp"
#include "sim/worker_thread.hpp"

namespace {

// How long a worker keeps looking before it yields, where the workers have cores of their own:
// about what a range's work takes (10 to 70 microseconds in the settled piles).
constexpr auto spinBeforeYield = std::chrono::microseconds(50);

std::atomic<ResponseWait> waitSetting{ResponseWait::byCoreCount};

ProfileClock::duration patienceOf(ResponseWait wait) {
  switch (wait) {
    case ResponseWait::yieldAtOnce: return ProfileClock::duration::zero();
    case ResponseWait::spinFirst: return spinBeforeYield;
    case ResponseWait::byCoreCount: break;
  }
  // The engine thread waits in a join meanwhile, so the four workers need four cores.
  static const bool coreEach = static_cast<std::size_t>(usableCores()) >= responseWorkerCount;
  return coreEach ? ProfileClock::duration(spinBeforeYield) : ProfileClock::duration::zero();
}

}  // namespace

void setResponseWait(ResponseWait wait) { waitSetting.store(wait, std::memory_order_relaxed); }

void ResponseOrder::prepare(const std::vector<CollisionPair>& pairList, const Ball* firstBall, std::size_t ballCount,
                            const std::array<std::int32_t, responseWorkerCount>& counts, SubStepScratch& scratch) {
  patience = patienceOf(waitSetting.load(std::memory_order_relaxed));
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

void ResponseOrder::run(std::size_t worker, const std::vector<CollisionPair>& pairList) {
  if (trace) {
    runRange<true>(worker, pairList);
  } else {
    runRange<false>(worker, pairList);
  }
}

template <bool traced>
void ResponseOrder::runRange(std::size_t worker, const std::vector<CollisionPair>& pairList) {
  ResponseWorkerTimes* const times = traced ? &trace->workers[worker] : nullptr;
  const auto now = [this] { return nanosecondsBetween(traceOrigin, ProfileClock::now()); };
  // The slots of this range's own pairs hold what it sets aside, so the workers never share one.
  std::uint32_t* const waiting = setAside + bounds[worker] + worker * (lineBytes / sizeof(std::uint32_t));
  std::uint32_t waitingCount = 0;
  std::uint32_t i = bounds[worker];
  if constexpr (traced) {
    times->pairs = bounds[worker + 1] - bounds[worker];
    // The first pair apart, so that the time to it is seen.
    for (; i < bounds[worker + 1]; ++i) {
      if (ready(i)) {
        resolve(pairList, i++);
        break;
      }
      waiting[waitingCount++] = i;
    }
    times->firstPair = now();
  }
  for (; i < bounds[worker + 1]; ++i) {
    // A pair waits behind every earlier pair of this range that is still set aside and shares a
    // ball with it; ready() sees that, since such a pair is the nearest lower one on that ball.
    if (ready(i)) {
      resolve(pairList, i);
    } else {
      waiting[waitingCount++] = i;
    }
  }
  if constexpr (traced) {
    times->firstSweep = now();
    times->setAside = waitingCount;
  }
  // The lowest unresolved pair of all always has its predecessors resolved, so every sweep of
  // some worker makes progress and this ends. The set-aside list stays in increasing order, so a
  // chain set aside is resolved in one sweep once its head is free.
  ProfileClock::time_point fruitlessSince{};
  while (waitingCount > 0) {
    std::int64_t sweepStart = 0;
    if constexpr (traced) sweepStart = now();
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
      if constexpr (traced) times->waiting += now() - sweepStart;
    } else {
      fruitlessSince = ProfileClock::time_point{};
    }
    waitingCount = kept;
  }
  if constexpr (traced) times->done = now();
}

void responsePass(const std::vector<CollisionPair>& pairList, std::size_t worker, ResponseOrder& order) {
  order.run(worker, pairList);
}
