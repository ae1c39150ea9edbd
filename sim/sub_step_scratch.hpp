#pragma once

#include <cstdint>
#include <vector>

#include "sim/contact_neighbours.hpp"

// Working storage that the passes reuse from one sub-step to the next, so that a sub-step
// allocates nothing but its pair list once the buffers have grown to the size of the world.
struct SubStepScratch {
  // For every pair: the nearest lower pair index sharing its first / second ball, or noPair.
  // The response workers keep to these so that the result is that of the pairs in index order.
  static constexpr std::uint32_t noPair = 0xFFFFFFFFu;
  std::vector<std::uint32_t> previousPairOfFirst;
  std::vector<std::uint32_t> previousPairOfSecond;
  std::vector<std::uint32_t> lastPairOfBall;  // by ball index, while the dependencies are found
  std::vector<std::uint8_t> pairResolved;     // per pair: set by the worker that resolved it
  std::vector<std::uint32_t> pairsSetAside;   // per pair slot: what a response worker had to put off
  FastContactScratch contacts;  // the broad phase of ContactMethod::fast
};
