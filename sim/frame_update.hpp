#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sim/frame_input.hpp"
#include "sim/response_order.hpp"
#include "sim/world.hpp"

// The sub-steps of one frame: subStepCount of them, six workers each. The caller draws the world
// after it and then runs keyboardStep, so that a ball that X adds is first drawn in the next frame.
void stepFrame(World& world, const FrameInput& input, float elapsed);

// One sub-step: the integration and contact workers, then the response workers.
void subStep(World& world, const FrameInput& input, float elapsed);

// How the pair list is split between the response workers.
std::array<std::int32_t, responseWorkerCount> chunkCounts(std::int32_t pairCount);
