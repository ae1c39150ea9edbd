#include "sim/worker_thread.hpp"

#include <atomic>
#include <cerrno>
#include <system_error>

namespace {
std::atomic<std::int64_t> startsBeforeFailure{-1};
}

void worker_detail::beforeStart() {
  if (startsBeforeFailure.load(std::memory_order_relaxed) < 0) return;
  if (startsBeforeFailure.fetch_sub(1, std::memory_order_relaxed) == 0) {
    startsBeforeFailure.store(-1, std::memory_order_relaxed);
    throw std::system_error(EAGAIN, std::generic_category(), "cannot start a worker thread");
  }
}

void injectWorkerStartFailure(std::int64_t successfulStarts) {
  startsBeforeFailure.store(successfulStarts, std::memory_order_relaxed);
}
