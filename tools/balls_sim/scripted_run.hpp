#pragma once

#include <cstdint>
#include <functional>

#include "app/ball_physics.hpp"
#include "engine/headless_platform.hpp"
#include "tools/balls_sim/input_script.hpp"

// Runs the application as the program does (the same Construct settings, the engine's own frame
// loop and input sampling) on the headless platform: OnUserCreate, then frames 0 .. frames - 1
// with the script's input, fewer if a frame reads ESC or `keepGoing` (asked before each frame)
// says no. Returns Start's result.
olc::rcode runScripted(BallPhysics& app, const InputScript& script, std::uint64_t frames, float defaultElapsed,
                       olc::HeadlessPlatform::FrameObserver afterFrame = {}, std::function<bool()> keepGoing = {});
