#pragma once

#include "config/build_configuration.hpp"
#include "sim/ball.hpp"
#include "sim/frame_input.hpp"
#include "sim/world.hpp"

// The motion of one ball through one sub-step: drag, gravity, semi-implicit Euler, the four
// walls, the rest rule and the speed cap.
void moveBall(Ball& ball, float elapsed, float timeScale, const BuildConfiguration& configuration);

// The motion step over the whole ball list, then mouseStep.
void integrationPass(World& world, const FrameInput& input, float elapsed);
