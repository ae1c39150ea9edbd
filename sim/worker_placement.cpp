#include "sim/worker_placement.hpp"

#include <atomic>
#include <mutex>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#define BALLS_CAN_PLACE_THREADS 1
#else
#define BALLS_CAN_PLACE_THREADS 0
#endif

namespace {

std::atomic<ContactWorkerPlacement> placementSetting{ContactWorkerPlacement::scheduler};

#if BALLS_CAN_PLACE_THREADS
// The last core this process may run on, chosen the first time it is asked for: a fixed one, so
// that every sub-step's worker finds the same core, and the last rather than the first, which
// interrupts and whatever else starts on the machine tend to take. -1 when the process may run on
// no core but its current one.
int chosenCore(unsigned& allowedCores) {
  static int core = -1;
  static unsigned allowed = 0;
  static std::once_flag chosen;
  std::call_once(chosen, [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return;
    allowed = static_cast<unsigned>(CPU_COUNT(&set));
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu) {
      if (CPU_ISSET(cpu, &set)) {
        core = cpu;
        break;
      }
    }
  });
  allowedCores = allowed;
  return core;
}
#endif

}  // namespace

void setContactWorkerPlacement(ContactWorkerPlacement placement) {
  placementSetting.store(placement, std::memory_order_relaxed);
}

ContactWorkerPlacement contactWorkerPlacement() { return placementSetting.load(std::memory_order_relaxed); }

int contactWorkerCore() {
#if BALLS_CAN_PLACE_THREADS
  if (contactWorkerPlacement() == ContactWorkerPlacement::scheduler) return -1;
  unsigned allowed = 0;
  const int core = chosenCore(allowed);
  return allowed > 1 ? core : -1;
#else
  return -1;
#endif
}

void placeContactWorker() {
#if BALLS_CAN_PLACE_THREADS
  const int core = contactWorkerCore();
  if (core < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  // A refusal (a container that forbids it) leaves the worker where the scheduler put it: the
  // result is the same either way, only its speed differs.
  (void)pthread_setaffinity_np(pthread_self(), sizeof set, &set);
#endif
}
