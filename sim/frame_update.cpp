#include "sim/frame_update.hpp"

#include <atomic>
#include <thread>
#include <vector>

#include "sim/contact_pass.hpp"
#include "sim/integration_pass.hpp"
#include "sim/response_order.hpp"
#include "sim/response_phase_times.hpp"
#include "sim/worker_thread.hpp"
#include "sim/world_workspace.hpp"

std::array<std::int32_t, responseWorkerCount> chunkCounts(std::int32_t pairCount) {
  static_assert(responseWorkerCount == 4, "the split below is written out for four ranges");
  std::array<std::int32_t, responseWorkerCount> counts{};
  if (pairCount < 4) {
    for (std::int32_t j = 0; j < pairCount; ++j) counts[static_cast<std::size_t>(j)] = 1;
    return counts;
  }
  counts[0] = pairCount / 4;
  counts[1] = (pairCount - counts[0]) / 3;
  counts[2] = (pairCount - counts[0] - counts[1]) / 2;
  counts[3] = pairCount - counts[0] - counts[1] - counts[2];
  return counts;
}

void subStep(World& world, const FrameInput& input, float elapsed) {
  std::vector<CollisionPair> pairList;  // created empty every sub-step, owned by it
  std::int64_t motionTime = 0;
  std::int64_t contactTime = 0;
  ProfileClock::time_point contactJoined;
  {
    // Both workers start at once; the contact worker waits until the whole integration pass
    // (motion and mouse) is over, so that no ball is touched by both, without paying for two
    // thread starts in a row.
    std::atomic<bool> motionDone{false};
    WorkerThread integrationWorker =
        startWorker(world.settings.workerStart, [&world, &input, elapsed, &motionDone, &motionTime] {
          const auto start = ProfileClock::now();
          integrationPass(world, input, elapsed);
          motionTime = nanosecondsSince(start);
          motionDone.store(true, std::memory_order_release);
        });
    WorkerThread contactWorker =
        startWorker(world.settings.workerStart, [&world, &pairList, &motionDone, &contactTime] {
          // The motion takes microseconds: poll for its end, yielding so that on a busy machine the
          // integration worker can run, rather than sleep and wait for a wake-up call.
          while (!motionDone.load(std::memory_order_acquire)) yieldCore();
          const auto start = ProfileClock::now();
          contactPass(world, pairList);
          contactTime = nanosecondsSince(start);
        });
    contactWorker.join();
    contactJoined = ProfileClock::now();
    integrationWorker.join();
  }
  WorldWorkspace& workspace = world.workspace();
  ResponseSubStepTimes* const times =
      workspace.responseTimeline ? &workspace.responseTimeline->subSteps.emplace_back() : nullptr;
  const auto sinceJoin = [contactJoined] { return nanosecondsBetween(contactJoined, ProfileClock::now()); };
  if (times) times->integrationJoined = sinceJoin();

  const auto responseStart = ProfileClock::now();
  const std::array<std::int32_t, responseWorkerCount> counts = chunkCounts(static_cast<std::int32_t>(pairList.size()));
  ResponseOrder order;
  order.prepare(pairList, world.ballList.data(), world.ballList.size(), counts, workspace.scratch,
                responsePatience(world.settings.responseWait, world.settings.cores));
  if (times) {
    order.traceInto(times, contactJoined);
    times->prepared = sinceJoin();
  }
  {
    // Started in order 0 to 3: a worker depends only on lower ranges, so if a start fails the
    // workers already running can still finish and be joined.
    std::array<WorkerThread, responseWorkerCount> responseWorkers;
    for (std::size_t j = 0; j < responseWorkers.size(); ++j) {
      ResponseWorkerTimes* const workerTimes = times ? &times->workers[j] : nullptr;
      if (workerTimes) workerTimes->startCalled = sinceJoin();
      responseWorkers[j] = startWorker(world.settings.workerStart, [&pairList, j, &order, workerTimes, sinceJoin] {
        if (workerTimes) workerTimes->entered = sinceJoin();
        responsePass(pairList, j, order);
      });
      if (workerTimes) workerTimes->startReturned = sinceJoin();
    }
    for (std::size_t j = 0; j < responseWorkers.size(); ++j) {
      responseWorkers[j].join();
      if (times) times->joined[j] = sinceJoin();
    }
  }

  FrameProfile& profile = workspace.profile;
  profile.subSteps += 1;
  profile.pairsFound += pairList.size();
  profile.motionNanoseconds += motionTime;
  profile.contactNanoseconds += contactTime;
  profile.responseNanoseconds += nanosecondsSince(responseStart);
}
