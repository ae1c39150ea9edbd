#include "tests/reliability/checked_run.hpp"

#include <vector>

#include "app/ball_physics.hpp"
#include "engine/headless_platform.hpp"
#include "tests/reliability/world_invariants.hpp"
#include "tests/support/script_samples.hpp"
#include "tools/balls_sim/input_script.hpp"

namespace reliability {
namespace {

// The application, started from given balls instead of the grid when a run asks for it.
BallPhysics applicationFor(const BuildConfiguration& configuration, const std::optional<std::vector<Ball>>& balls) {
  if (!balls) return BallPhysics(configuration);
  World world(configuration);
  world.ballList = *balls;
  return BallPhysics(std::move(world));
}

}  // namespace

RunOutcome runChecked(const BuildConfiguration& configuration, const Script& script, const RunOptions& options) {
  const CreatedBalls created =
      options.startingBalls ? CreatedBalls{*options.startingBalls} : createdBalls(configuration);
  const std::vector<std::size_t> presses = spawnPressCounts(script);
  RunOutcome outcome;
  // The frames go through the text that balls-sim reads and its parser, so that any script found
  // here can be kept as a file and played again.
  const ScriptParse parsed = parseScript(scriptText(script), "generated");
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    outcome.violation = "the generated script does not parse: " + error->describe();
    return outcome;
  }
  const std::vector<olc::FrameSample> samples =
      frameSamples(std::get<InputScript>(parsed), script.size(), script.empty() ? 0.0f : script.front().elapsed);

  BallPhysics app = applicationFor(configuration, options.startingBalls);
  // Once an invariant has broken the source runs dry, so the run stops after that frame.
  olc::HeadlessPlatform platform([&](std::uint64_t frame) -> std::optional<olc::FrameSample> {
    if (outcome.violation || frame >= samples.size()) return std::nullopt;
    return samples[frame];
  });
  platform.afterFrame = [&](std::uint64_t frame, const olc::Sprite&) {
    if (outcome.violation) return;
    FrameExpectation expectation;
    expectation.ballCount = created.startingField.size() + presses[frame];
    expectation.slowMotionHeld = script[frame].isDown(Control::slowMotion);
    expectation.nextElapsed = frame + 1 < script.size() ? script[frame + 1].elapsed : script[frame].elapsed;
    std::optional<std::string> violation = findViolation(app, created, expectation);
    if (!violation && options.extraCheck) violation = options.extraCheck(app, frame);
    if (violation) {
      outcome.violation = "after frame " + std::to_string(frame) + ": " + *violation;
      outcome.failingFrame = frame;
    }
  };

  if (constructEngine(app, configuration) != olc::OK) {
    outcome.violation = "Construct refused the screen size";
    return outcome;
  }
  const olc::rcode result = app.Start(platform);
  outcome.framesRun = platform.framesPresented();
  if (outcome.violation) return outcome;

  const std::size_t end = endingFrame(script);
  const std::uint64_t expectedFrames = end < script.size() ? end + 1 : script.size();
  if (result != olc::OK) {
    outcome.violation = "the run failed: " + app.LastError();
    outcome.failingFrame = outcome.framesRun;
  } else if (outcome.framesRun != expectedFrames) {
    outcome.violation = "the run ended after " + std::to_string(outcome.framesRun) + " frames, expected " +
                        std::to_string(expectedFrames);
    outcome.failingFrame = static_cast<std::size_t>(expectedFrames);
  }
  return outcome;
}

Script shrinkScript(const BuildConfiguration& configuration, Script script, std::size_t runBudget) {
  std::size_t runs = 1;
  const RunOutcome first = runChecked(configuration, script);
  if (!first.violation) return script;
  if (first.failingFrame + 1 < script.size()) script.resize(first.failingFrame + 1);

  // Drop ever smaller runs of consecutive frames; whatever still fails without them was not needed.
  for (std::size_t chunk = script.size() / 2; chunk >= 1 && runs < runBudget; chunk /= 2) {
    std::size_t start = 0;
    while (start + chunk <= script.size() && script.size() > 1 && runs < runBudget) {
      Script candidate = script;
      // Frames hold the state of the controls rather than changes, so scriptText derives fresh
      // presses and releases and the rest still parses.
      candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(start),
                      candidate.begin() + static_cast<std::ptrdiff_t>(start + chunk));
      ++runs;
      // A candidate can be empty: 8 frames cut to 4 with chunk still 4. It counts as passing, so
      // those frames stay.
      const RunOutcome outcome = candidate.empty() ? RunOutcome{} : runChecked(configuration, candidate);
      if (outcome.violation) {
        if (outcome.failingFrame + 1 < candidate.size()) candidate.resize(outcome.failingFrame + 1);
        script = std::move(candidate);
      } else {
        // Only a needed chunk is stepped over; after a successful cut, later frames have moved
        // down to start.
        start += chunk;
      }
    }
  }
  return script;
}

}  // namespace reliability
