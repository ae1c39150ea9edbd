#pragma once

#include <cstdint>
#include <memory>
#include <system_error>

#include "sim/world_settings.hpp"

namespace testing_support {

// Settings whose start policy lets `successfulStarts` worker starts through and fails the next
// one, as a start fails when the system has no thread left to give; the starts after it succeed
// again. Copies of the policy (and of a world made with it) share the count.
inline WorldSettings startFailingAfter(std::int64_t successfulStarts) {
  auto startsLeft = std::make_shared<std::int64_t>(successfulStarts);
  WorldSettings settings;
  settings.workerStart = [startsLeft] {
    if ((*startsLeft)-- == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  return settings;
}

}  // namespace testing_support
