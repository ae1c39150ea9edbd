#pragma once

#include <array>
#include <cstdint>

class BallPhysics;

// One frame: subStepCount sub-steps of six workers each, then drawWorld and keyboardStep.
// Returns keyboardStep's result: false once ESC has been pressed.
bool frameUpdate(BallPhysics& app, float elapsed);

// One sub-step: the integration and contact workers, then four response workers.
void subStep(BallPhysics& app, float elapsed);

// How the pair list is split between the four response workers.
std::array<std::int32_t, 4> chunkCounts(std::int32_t pairCount);
