#include "sim/frame_update.hpp"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/ball_physics.hpp"
#include "sim/contact_pass.hpp"
#include "sim/draw_world.hpp"
#include "sim/integration_pass.hpp"
#include "sim/keyboard_step.hpp"
#include "sim/response_order.hpp"
#include "sim/worker_thread.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nanosecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

}  // namespace

std::array<std::int32_t, 4> chunkCounts(std::int32_t pairCount) {
  std::array<std::int32_t, 4> counts{};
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

void subStep(BallPhysics& app, float elapsed) {
  std::vector<CollisionPair> pairList;  // created empty every sub-step, owned by it
  std::int64_t motionTime = 0;
  std::int64_t contactTime = 0;
  {
    // Both workers start at once; the contact worker waits until the whole integration pass
    // (motion and mouse) is over, so that no ball is touched by both, without paying for two
    // thread starts in a row.
    std::atomic<bool> motionDone{false};
    WorkerThread integrationWorker = startWorker([&app, elapsed, &motionDone, &motionTime] {
      const auto start = Clock::now();
      integrationPass(app, elapsed);
      motionTime = nanosecondsSince(start);
      motionDone.store(true, std::memory_order_release);
    });
    WorkerThread contactWorker = startWorker([&app, &pairList, &motionDone, &contactTime] {
      // The motion takes microseconds: poll for its end, yielding so that on a busy machine the
      // integration worker can run, rather than sleep and wait for a wake-up call.
      while (!motionDone.load(std::memory_order_acquire)) std::this_thread::yield();
      const auto start = Clock::now();
      contactPass(app, pairList);
      contactTime = nanosecondsSince(start);
    });
    contactWorker.join();
    integrationWorker.join();
  }

  const auto responseStart = Clock::now();
  const std::array<std::int32_t, 4> counts = chunkCounts(static_cast<std::int32_t>(pairList.size()));
  ResponseOrder order;
  order.prepare(pairList, app.ballList.data(), app.ballList.size(), counts, app.scratch);
  {
    // Started in order 0 to 3: a worker depends only on lower ranges, so if a start fails the
    // workers already running can still finish and be joined.
    std::array<WorkerThread, 4> responseWorkers;
    for (std::size_t j = 0; j < responseWorkers.size(); ++j) {
      responseWorkers[j] = startWorker([&pairList, j, &order] { responsePass(pairList, j, order); });
    }
    for (WorkerThread& worker : responseWorkers) worker.join();
  }

  FrameProfile& profile = app.profile;
  profile.subSteps += 1;
  profile.pairsFound += pairList.size();
  profile.motionNanoseconds += motionTime;
  profile.contactNanoseconds += contactTime;
  profile.responseNanoseconds += nanosecondsSince(responseStart);
}

bool frameUpdate(BallPhysics& app, float elapsed) {
  const auto frameStart = Clock::now();
  for (std::int32_t step = 0; step < app.configuration.subStepCount; ++step) subStep(app, elapsed);

  const auto drawStart = Clock::now();
  drawWorld(app);
  app.profile.drawNanoseconds += nanosecondsSince(drawStart);

  const bool goOn = keyboardStep(app);
  app.profile.frames += 1;
  app.profile.frameNanoseconds += nanosecondsSince(frameStart);
  return goOn;
}
