#pragma once

#include <cstddef>
#include <cstdint>

#include "config/build_configuration.hpp"
#include "tests/reliability/random_script.hpp"

namespace reliability {

// `balls` presses of X, one frame after another (X goes down in every other frame, since a press
// needs the key up in the frame before), with the pointer parked in a corner.
Script heavyBallRain(const BuildConfiguration& configuration, std::size_t balls);

// The left button goes down with the pointer at (x, y) in frame 1 and stays down for the rest of
// the `frames` frames, while X drops a heavy ball every `spawnEvery` frames (from frame 2 on).
Script holdWhileSpawning(std::int32_t x, std::int32_t y, std::size_t frames, std::size_t spawnEvery);

}  // namespace reliability
