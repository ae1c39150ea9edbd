#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "sim/frame.hpp"
#include "sim/frame_input.hpp"
#include "sim/response_workers.hpp"
#include "sim/world.hpp"

// One sub-step: the integration and contact workers, then the response workers.
void subStep(World& world, const FrameInput& input, float elapsed);

// A frame of the program (runFrame): the sub-steps on six workers each, `draw(world)`, then the
// keyboard step, whose decision it returns (true: go on).
template <class Draw = NoDrawing>
bool stepFrame(World& world, const FrameInput& input, float elapsed, Draw&& draw = {}) {
  return runFrame(world, input, elapsed, subStep, std::forward<Draw>(draw));
}

// How the pair list is split between the response workers.
std::array<std::int32_t, responseWorkerCount> chunkCounts(std::int32_t pairCount);
