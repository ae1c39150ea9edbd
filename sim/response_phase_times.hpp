#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/frame_profile.hpp"
#include "sim/response_workers.hpp"

// What one sub-step's response phase spends its time on, step by step, for the benchmarks: when a
// ResponseTimeline is set in a world's workspace, every sub-step appends one record. Every time is in nanoseconds from
// the moment the contact worker was joined.
struct ResponseWorkerTimes {
  std::int64_t startCalled = 0;    // the engine thread asks for the worker
  std::int64_t startReturned = 0;  // the engine thread has it and goes on
  std::int64_t entered = 0;        // the worker's first instruction
  std::int64_t firstPair = 0;      // its first pair resolved (its entry time when its range is empty)
  std::int64_t firstSweep = 0;     // the end of its first sweep through the range
  std::int64_t done = 0;           // every pair of its range resolved
  std::int64_t waiting = 0;        // spent in sweeps that freed nothing: waiting on lower ranges
  std::uint32_t pairs = 0;         // its range's length
  std::uint32_t setAside = 0;      // pairs its first sweep had to put off
};

struct ResponseSubStepTimes {
  std::int64_t integrationJoined = 0;
  std::int64_t prepared = 0;  // the range bounds and the order's bookkeeping ready
  std::array<ResponseWorkerTimes, responseWorkerCount> workers{};
  std::array<std::int64_t, responseWorkerCount> joined{};
};

struct ResponseTimeline {
  std::vector<ResponseSubStepTimes> subSteps;  // reserve ahead, so that recording does not allocate
};

inline std::int64_t nanosecondsBetween(ProfileClock::time_point from, ProfileClock::time_point to) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
}
