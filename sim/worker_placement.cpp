#include "sim/worker_placement.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#if BALLS_CAN_PLACE_THREADS
#include <pthread.h>
#include <time.h>
#endif

namespace {

std::atomic<ContactWorkerPlacement> placementSetting{ContactWorkerPlacement::scheduler};
std::atomic<bool> anyCoreCount{false};
std::atomic<bool> everySeatShared{false};

#if BALLS_CAN_PLACE_THREADS
// After it started, a seated worker that spent more than a quarter of its time, and more than
// this, waiting for its core rather than running on it shared the core with another thread.
constexpr std::int64_t waitedNanoseconds = 20'000;

std::int64_t nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The cores the calling thread may run on, and whether there are enough of them to place workers.
bool allowedCores(cpu_set_t& set) {
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
  const int needed = anyCoreCount.load(std::memory_order_relaxed) ? 2 : coresForPlacement;
  return CPU_COUNT(&set) >= needed;
}

// The allowed core below `after` (wrapping round to the last one), other than `avoided` where
// there is another: the last cores first, since interrupts and whatever else starts on the
// machine tend to take the first ones.
int coreBefore(const cpu_set_t& set, int after, int avoided) {
  int fallback = -1;
  for (int step = 1; step <= CPU_SETSIZE; ++step) {
    const int cpu = ((after - step) % CPU_SETSIZE + CPU_SETSIZE) % CPU_SETSIZE;
    if (!CPU_ISSET(cpu, &set)) continue;
    if (cpu != avoided) return cpu;
    if (fallback < 0) fallback = cpu;
  }
  return fallback;
}

// The last core this process may run on; -1 when it may run on too few cores.
int lastCore() {
  cpu_set_t set;
  return allowedCores(set) ? coreBefore(set, 0, -1) : -1;
}
#endif

}  // namespace

void setContactWorkerPlacement(ContactWorkerPlacement placement) {
  placementSetting.store(placement, std::memory_order_relaxed);
}

ContactWorkerPlacement contactWorkerPlacement() { return placementSetting.load(std::memory_order_relaxed); }

void placeWithAnyCoreCount(bool any) { anyCoreCount.store(any, std::memory_order_relaxed); }

void judgeEverySeatShared(bool shared) { everySeatShared.store(shared, std::memory_order_relaxed); }

int usableCores() {
#if BALLS_CAN_PLACE_THREADS
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

int placeableCores() {
#if BALLS_CAN_PLACE_THREADS
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  // A system that forbids placing threads (a container that refuses the call) refuses even the
  // cores the thread has already, which changes nothing where it is allowed.
  if (sched_setaffinity(0, sizeof set, &set) != 0) return 0;
  // The idle-core placement seats no worker where the engine thread cannot tell its own core.
  if (sched_getcpu() < 0) return 0;
  return CPU_COUNT(&set);
#else
  return 0;
#endif
}

int currentCore() {
#if BALLS_CAN_PLACE_THREADS
  return sched_getcpu();
#else
  return -1;
#endif
}

int contactWorkerCore() {
#if BALLS_CAN_PLACE_THREADS
  if (contactWorkerPlacement() != ContactWorkerPlacement::oneCore) return -1;
  return lastCore();
#else
  return -1;
#endif
}

namespace {
#if BALLS_CAN_PLACE_THREADS
bool setEngineCores(const cpu_set_t& set) { return sched_setaffinity(0, sizeof set, &set) == 0; }

// The engine thread's cores less the seat's.
bool leaveSeatCore(ContactWorkerSeat& seat) {
  cpu_set_t others = seat.engineCores;
  CPU_CLR(seat.core, &others);
  if (!setEngineCores(others)) return false;
  seat.engineNarrowed = true;
  return true;
}
#endif
}  // namespace

void releaseEngineCores(ContactWorkerSeat& seat) {
#if BALLS_CAN_PLACE_THREADS
  if (!seat.engineNarrowed) return;
  (void)setEngineCores(seat.engineCores);
  seat.engineNarrowed = false;
#else
  (void)seat;
#endif
}

void seatSubStep(ContactWorkerSeat& seat, int engineCore) {
  seat.seated = false;
  seat.shared = false;
#if BALLS_CAN_PLACE_THREADS
  releaseEngineCores(seat);
  if (contactWorkerPlacement() != ContactWorkerPlacement::idleCore || seat.skip > 0 || engineCore < 0) return;
  if (!allowedCores(seat.engineCores)) return;
  if (seat.core < 0 || !CPU_ISSET(seat.core, &seat.engineCores)) {
    seat.core = coreBefore(seat.engineCores, 0, engineCore);
  }
  if (!leaveSeatCore(seat)) return;
  seat.seated = true;
  seat.seatedSubSteps += 1;
#else
  (void)engineCore;
#endif
}

ContactWorkerSeating::ContactWorkerSeating(ContactWorkerSeat& workerSeat) : seat(workerSeat) {
#if BALLS_CAN_PLACE_THREADS
  if (!seat.seated) return;
  // Asked again: leaving the seat's core may have moved the engine thread.
  const int engineCore = currentCore();
  if (!seat.engineNarrowed || engineCore < 0 || engineCore == seat.core) return;
  cpu_set_t pair;
  CPU_ZERO(&pair);
  CPU_SET(seat.core, &pair);
  CPU_SET(engineCore, &pair);
  (void)setEngineCores(pair);
#endif
}

ContactWorkerSeating::~ContactWorkerSeating() { releaseEngineCores(seat); }

void placeContactWorker(ContactWorkerSeat& seat) {
#if BALLS_CAN_PLACE_THREADS
  if (seat.seated) {
    // Started elsewhere: the seat's core was busy when it started.
    seat.shared = currentCore() != seat.core;
    seat.landedWall = nanoseconds(CLOCK_MONOTONIC);
    seat.landedCpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    return;
  }
  if (const int core = contactWorkerCore(); core >= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    (void)pthread_setaffinity_np(pthread_self(), sizeof set, &set);
  }
#else
  (void)seat;
#endif
}

void contactWorkerDone(ContactWorkerSeat& seat) {
#if BALLS_CAN_PLACE_THREADS
  if (!seat.seated) return;
  const std::int64_t wall = nanoseconds(CLOCK_MONOTONIC) - seat.landedWall;
  const std::int64_t cpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID) - seat.landedCpu;
  const std::int64_t waited = wall - cpu;
  if (waited > waitedNanoseconds && 4 * waited > wall) seat.shared = true;
  if (everySeatShared.load(std::memory_order_relaxed)) seat.shared = true;
#else
  (void)seat;
#endif
}

void contactSubStepDone(ContactWorkerSeat& seat, int engineCore) {
#if BALLS_CAN_PLACE_THREADS
  if (contactWorkerPlacement() != ContactWorkerPlacement::idleCore) return;
  if (!seat.seated) {
    if (seat.skip > 0) seat.skip -= 1;
    return;
  }
  seat.sharedCores += seat.shared ? 1 : 0;
  seat.sharedInStretch += seat.shared ? 1 : 0;
  if (++seat.seatedInStretch < ContactWorkerSeat::stretchLength) return;
  if (2 * seat.sharedInStretch > seat.seatedInStretch) {
    seat.backOff = seat.backOff == 0 ? ContactWorkerSeat::stretchLength
                                     : std::min(2 * seat.backOff, ContactWorkerSeat::longestBackOff);
    seat.skip = seat.backOff;
    seat.core = coreBefore(seat.engineCores, seat.core, engineCore);
  } else {
    seat.backOff = 0;
  }
  seat.seatedInStretch = 0;
  seat.sharedInStretch = 0;
#else
  (void)seat;
  (void)engineCore;
#endif
}
