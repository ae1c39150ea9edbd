#pragma once

#include <cstdint>

#include "config/build_configuration.hpp"
#include "sim/ball.hpp"
#include "sim/frame_input.hpp"
#include "sim/world.hpp"

// The heavy ball that dropHeavyBall drops: the same in every configuration but for where it appears.
inline constexpr float heavyBallRadius = 42.0f;  // pixels
inline constexpr float heavyBallMass = 48000.0f;
inline constexpr float heavyBallGravity = 11500.0f;

// The heavy ball at the configuration's spawn point, at rest, with the given id.
Ball heavyBall(const BuildConfiguration& configuration, std::int32_t id);

// A press of dropHeavyBall appends a heavy ball, slowMotion held sets the next frame's time scale,
// a press of quit gives false (the frame's result: whether to go on).
bool keyboardStep(World& world, const FrameInput& input);
