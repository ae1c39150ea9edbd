#pragma once

#include <cstdint>
#include <vector>

#include "app/ball_physics.hpp"
#include "engine/headless_platform.hpp"

namespace testing_support {

// Runs the application on the headless platform through the whole engine (Construct, Start,
// OnUserCreate, one OnUserUpdate per sample) and returns Start's result.
olc::rcode runHeadless(BallPhysics& app, std::vector<olc::FrameSample> frames,
                       olc::HeadlessPlatform::FrameObserver afterFrame = {});

// A frame with nothing pressed, the pointer at (x, y).
olc::FrameSample idleFrame(float elapsed = 1.0f / 60.0f, std::int32_t x = 0, std::int32_t y = 0);

// FNV-1a over every field of every ball (their bits), the selection and the time scale: two runs
// agree on it only if they agree on the whole world, bit for bit.
std::uint64_t hashWorld(const BallPhysics& app);

}  // namespace testing_support
