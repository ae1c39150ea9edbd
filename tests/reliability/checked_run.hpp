#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

// Runs the script through the whole engine on the headless platform, from a fresh starting field,
// and checks the world after every frame. The run must end cleanly after the frame with the
// first ESC press, or after the last frame.
RunOutcome runChecked(const BuildConfiguration& configuration, const Script& script);

// Makes a failing script short: cuts it after the failing frame, then drops frames, as long as
// some invariant still breaks. Spends at most `runBudget` runs.
Script shrinkScript(const BuildConfiguration& configuration, Script script, std::size_t runBudget);

}  // namespace reliability
