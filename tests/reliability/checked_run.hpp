#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ball_physics.hpp"
#include "config/build_configuration.hpp"
#include "tests/reliability/random_script.hpp"

namespace reliability {

// How a script ran: the first invariant broken (with the frame after which it was seen), or
// nothing when every frame kept them all and the run ended where it should have.
struct RunOutcome {
  std::optional<std::string> violation;
  std::size_t failingFrame = 0;
  std::uint64_t framesRun = 0;
};

// What a run may do besides the usual: start from other balls than the configuration's grid, and
// check more after every frame.
struct RunOptions {
  std::optional<std::vector<Ball>> startingBalls;
  std::function<std::optional<std::string>(const BallPhysics& app, std::size_t frame)> extraCheck;
};

// Runs the script through the whole engine on the headless platform, from a fresh starting field,
// and checks the world after every frame. The run must end cleanly after the frame with the
// first ESC press, or after the last frame.
RunOutcome runChecked(const BuildConfiguration& configuration, const Script& script, const RunOptions& options = {});

// Makes a failing script short: cuts it after the failing frame, then drops frames, as long as
// some invariant still breaks. Spends at most `runBudget` runs.
Script shrinkScript(const BuildConfiguration& configuration, Script script, std::size_t runBudget);

}  // namespace reliability
