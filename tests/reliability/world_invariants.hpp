#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/ball_physics.hpp"

namespace reliability {

// What the world must look like after one frame, from what the script did up to that frame.
struct FrameExpectation {
  std::size_t ballCount = 0;    // the starting field plus one ball per X press so far
  bool slowMotionHeld = false;  // SPACE was down in this frame: the next frame runs slow
  float nextElapsed = 0.0f;     // s: the next frame's elapsed time, for the check of the walls
};

// The balls as they were created: radius, mass and gravity must never change afterwards.
struct CreatedBalls {
  std::vector<Ball> startingField;
};

CreatedBalls createdBalls(const BuildConfiguration& configuration);

// Nothing when the world after a frame keeps every invariant, otherwise a description of the
// first one broken:
// - every field of every ball is a finite number;
// - every ball's id equals its index, and radius, mass and gravity are those it was created with;
// - the number of balls is the starting field plus the X presses;
// - selectedBall is none or the index of a ball;
// - timeScale is 0.024 after a frame with SPACE held and 0.12 after any other;
// - the motion step, run on each ball as the next sub-step will run it, leaves it inside the
//   walls (a ball wider than the screen ends against the right wall).
std::optional<std::string> findViolation(const BallPhysics& app, const CreatedBalls& created,
                                         const FrameExpectation& expectation);

}  // namespace reliability
