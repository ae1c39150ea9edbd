#pragma once

#include <cstdint>
#include <thread>
#include <utility>

namespace worker_detail {
void beforeStart();  // throws std::system_error when a start failure has been injected
}

// Starts one worker of a sub-step. The returned thread joins when it goes out of scope, so a
// failure part-way through starting a sub-step's workers still waits for the ones already running.
template <class Work>
std::jthread startWorker(Work&& work) {
  worker_detail::beforeStart();
  return std::jthread(std::forward<Work>(work));
}

// For tests: the start after `successfulStarts` more starts fails as if the system had no thread
// left to give; a negative count turns the injection off.
void injectWorkerStartFailure(std::int64_t successfulStarts);
