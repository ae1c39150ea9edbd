#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/ball.hpp"
#include "sim/frame_profile.hpp"
#include "sim/response_workers.hpp"
#include "sim/sub_step_scratch.hpp"
#include "sim/world_settings.hpp"

struct ResponseSubStepTimes;

// How long a response worker keeps sweeping before it yields while its set-aside pairs wait on
// another range: `wait` as the world's settings choose it, on a world whose workers may count on
// `cores` cores.
ProfileClock::duration responsePatience(ResponseWait wait, int cores);

// Lets the four response workers run at once and still give exactly the result of resolving the
// pairs one after another in index order, whatever the timing of the threads.
//
// resolvePair touches only the velocities of its own two balls, so two pairs that share no ball
// commute exactly; what must be kept is, for every ball, the index order of the pairs that touch
// it. So a pair is resolved only once the nearest lower pair on each of its balls has been, and a
// worker whose next pair still waits on another range sets it aside and goes on with the pairs
// after it, coming back to the ones set aside. In a pile most pairs of a range involve no ball of
// another range, so the four ranges really run side by side instead of one after another.
// Per-ball locks alone would leave the order to chance.
class ResponseOrder {
 public:
  // Engine thread, while no worker runs: completes each pair's predecessors on its two balls. A
  // worker whose sweep frees nothing keeps sweeping for `patience` before it yields.
  void prepare(const std::vector<CollisionPair>& pairList, const Ball* firstBall, std::size_t ballCount,
               const std::array<std::int32_t, responseWorkerCount>& counts, SubStepScratch& scratch,
               ProfileClock::duration patience);

  // Response worker `worker`: resolves every pair of its range.
  void run(std::size_t worker, const std::vector<CollisionPair>& pairList);

  // For the benchmarks: every worker's steps are timed into `times`, from `origin`. Untimed, the
  // workers only test a pointer at each step of their range, never per pair.
  void traceInto(ResponseSubStepTimes* times, ProfileClock::time_point origin) {
    trace = times;
    traceOrigin = origin;
  }

 private:
  // Resolves the ready pairs of [from, to) and sets the others aside; with `untilOneResolved` it
  // stops just after the first pair it resolved. Returns where it stopped.
  std::uint32_t sweepRange(const std::vector<CollisionPair>& pairList, std::uint32_t from, std::uint32_t to,
                           std::uint32_t* waiting, std::uint32_t& waitingCount, bool untilOneResolved);
  bool ready(std::uint32_t pair) const;
  void resolve(const std::vector<CollisionPair>& pairList, std::uint32_t pair);

  std::array<std::uint32_t, responseWorkerCount + 1> bounds{};  // range j is [bounds[j], bounds[j + 1])
  const std::uint32_t* previousOfFirst = nullptr;
  const std::uint32_t* previousOfSecond = nullptr;
  // The flag of `pair`. Each range's flags (and each range's set-aside slots) begin a cache line
  // past the end of the range before, so that no line is written by two workers.
  std::uint8_t& flagOf(std::uint32_t pair) const {
    std::uint32_t range = 0;
    for (std::size_t j = 1; j < responseWorkerCount; ++j) range += static_cast<std::uint32_t>(pair >= bounds[j]);
    return resolved[pair + range * lineBytes];
  }
  static constexpr std::uint32_t lineBytes = 64;

  std::uint8_t* resolved = nullptr;   // per pair, 1 once resolved; accessed atomically through flagOf
  std::uint32_t* setAside = nullptr;  // per pair slot: the pairs a worker had to set aside
  ProfileClock::duration patience{};  // how long a worker keeps sweeping before it yields
  ResponseSubStepTimes* trace = nullptr;
  ProfileClock::time_point traceOrigin;
};

// The work of response worker `worker`: resolvePair over its range of the pair list.
void responsePass(const std::vector<CollisionPair>& pairList, std::size_t worker, ResponseOrder& order);
