#pragma once

#include <cstdint>
#include <functional>

#include "app/ball_physics.hpp"
#include "engine/headless_platform.hpp"
#include "tools/balls_sim/input_script.hpp"

// Called after each frame with the frame's number, the input the script handed it (its elapsed
// time among it) and what it drew.
using ScriptedFrameObserver =
    std::function<void(std::uint64_t frame, const olc::FrameSample& input, const olc::Sprite& drawTarget)>;

// Runs the application as the program does (the same Construct settings, the engine's own frame
// loop and input sampling) on the headless platform: OnUserCreate, then frames 0 .. frames - 1
// with the script's input, fewer if a frame reads ESC or `keepGoing` (asked before each frame)
// says no. Returns Start's result.
olc::rcode runScripted(BallPhysics& app, const InputScript& script, std::uint64_t frames, float defaultElapsed,
                       ScriptedFrameObserver afterFrame = {}, std::function<bool()> keepGoing = {});
