/*
 * A shared countdown that makes a chosen worker start throw: injectWorkerStartFailure arms it, and
 * startWorker calls beforeStart ahead of creating its thread.
 */
#include "sim/worker_thread.hpp"

#include <atomic>
#include <system_error>

namespace {
std::atomic<std::int64_t> startsBeforeFailure{-1};
}

void worker_detail::beforeStart() {
  if (startsBeforeFailure.load(std::memory_order_relaxed) < 0) return;
  // fetch_sub returns the count before subtracting: armed with 2, two starts pass and the third
  // sees 0.
  if (startsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0) {
    startsBeforeFailure.store(-1, std::memory_order_relaxed);
    // What std::thread raises when the system has no thread to give.
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
}

void injectWorkerStartFailure(std::int64_t successfulStarts) {
  startsBeforeFailure.store(successfulStarts, std::memory_order_relaxed);
}
