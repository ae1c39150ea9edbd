#pragma once

#include "sim/frame_input.hpp"
#include "sim/world.hpp"

// Selection, pull and flick of a ball with the mouse; the last step of integrationPass.
void mouseStep(World& world, const FrameInput& input);
