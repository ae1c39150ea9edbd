#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform.hpp"
#include "tools/balls_sim/input_script.hpp"

// The samples of frames 0 .. count - 1 of a script, as the headless platform takes them, read with
// one cursor: what the tests hand a headless run and compare runs with. (`defaultElapsed` holds
// until the script's first elapsed event.)
std::vector<olc::FrameSample> frameSamples(const InputScript& script, std::uint64_t count, float defaultElapsed);
