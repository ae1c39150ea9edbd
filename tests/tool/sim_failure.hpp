#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tools/balls_sim/sim_error.hpp"

// What a step of balls-sim reports: the line a SimError would print, or nothing when it succeeds.
inline std::optional<std::string> failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const SimError& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}
