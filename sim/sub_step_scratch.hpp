#pragma once

#include <cstdint>
#include <vector>

#include "sim/contact_grid.hpp"
#include "sim/pair_dependencies.hpp"

// Working storage that the passes reuse from one sub-step to the next, so that a sub-step
// allocates nothing but its pair list once the buffers have grown to the size of the world.
struct SubStepScratch {
  // What each pair of the list waits for in the response, so that the result is that of the
  // pairs in index order.
  PairDependencies dependencies;
  std::vector<std::uint8_t> pairResolved;    // per pair: set by the worker that resolved it
  std::vector<std::uint32_t> pairsSetAside;  // per pair slot: what a response worker had to put off
  ContactGrid contactGrid;                   // where ContactMethod::fast looks up pairs off its lists
};
