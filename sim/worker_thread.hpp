#pragma once

#include <system_error>
#include <thread>
#include <utility>

#if defined(__EMSCRIPTEN__) && defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/threading.h>
#endif

#include "sim/world_settings.hpp"

// A worker thread that joins when it goes out of scope. Unlike std::jthread it carries no stop
// state, which would cost one more allocation with every start.
class WorkerThread {
 public:
  WorkerThread() = default;
  template <class Work>
  explicit WorkerThread(Work&& work) : thread(std::forward<Work>(work)) {}
  WorkerThread(WorkerThread&&) noexcept = default;
  WorkerThread& operator=(WorkerThread&& other) noexcept {
    if (thread.joinable()) thread.join();
    thread = std::move(other.thread);
    return *this;
  }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() {
    if (thread.joinable()) thread.join();
  }

  void join() { thread.join(); }

 private:
  std::thread thread;
};

// Starts one worker of a sub-step, once `policy` (the world's) lets it. The returned thread joins
// when it goes out of scope, so a failure part-way through starting a sub-step's workers still
// waits for the ones already running. The thread library's error gives only the system's reason;
// the one raised here also says what could not be done, since it ends the run and is what the
// user is shown.
template <class Work>
WorkerThread startWorker(const WorkerStartPolicy& policy, Work&& work) {
  try {
    if (policy) policy();
    return WorkerThread(std::forward<Work>(work));
  } catch (const std::system_error& error) {
    throw std::system_error(error.code(), "cannot start a worker thread");
  }
}

// Lets another thread have the core for a moment, while a worker waits for another one. A web
// worker's std::this_thread::yield returns at once (WebAssembly has no yield), so a waiting worker
// would keep its core from the very worker it waits for wherever there are fewer cores than busy
// threads; there it sleeps a few microseconds on a futex that nobody wakes instead (the waiter's
// own, so that no two waiters share it).
inline void yieldCore() {
#if defined(__EMSCRIPTEN__) && defined(__EMSCRIPTEN_PTHREADS__)
  int neverWoken = 0;
  emscripten_futex_wait(&neverWoken, 0, 0.01);
#else
  std::this_thread::yield();
#endif
}
