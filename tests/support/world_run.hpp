#pragma once

#include <cstdint>
#include <vector>

#include "app/ball_physics.hpp"
#include "engine/headless_platform.hpp"
#include "sim/frame_input.hpp"
#include "sim/world.hpp"
#include "sim/world_hash.hpp"

namespace testing_support {

// Runs the application on the headless platform through the whole engine (Construct, Start,
// OnUserCreate, one OnUserUpdate per sample) and returns Start's result.
olc::rcode runHeadless(BallPhysics& app, std::vector<olc::FrameSample> frames,
                       olc::HeadlessPlatform::FrameObserver afterFrame = {});

// One frame as the simulation receives it from the application.
struct RecordedFrame {
  FrameInput input;
  float elapsed = 0.0f;
};

// What the application hands the simulation in each frame of these samples: the engine's own
// sampling of them on the configuration's screen, read as BallPhysics reads it. With these a
// test steps a World without an engine and still sees the program's input.
std::vector<RecordedFrame> recordFrames(const BuildConfiguration& configuration, std::vector<olc::FrameSample> frames);

// A frame with nothing pressed, the pointer at (x, y).
olc::FrameSample idleFrame(float elapsed = 1.0f / 60.0f, std::int32_t x = 0, std::int32_t y = 0);

// The simulation's own hash of the whole world, bit for bit.
using ::hashWorld;

}  // namespace testing_support
