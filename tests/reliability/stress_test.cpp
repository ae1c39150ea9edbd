#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/keyboard_step.hpp"
#include "tests/reliability/checked_run.hpp"

// Heavy use that a sandbox sees: many heavy balls on one spot, a ball held for a long time while
// others rain on it, and balls that start on exactly the same centre. Each must run to the end
// with every invariant kept; time and memory are reported, not judged.

namespace {

using reliability::RunOptions;
using reliability::RunOutcome;
using reliability::Script;

constexpr std::size_t coincidentFrames = 300;  // enough for the pile to spread out and settle

// One of the scripts under tests/reliability/stress/, which balls-sim also runs to report its
// time and memory.
Script stressScript(const std::string& file) {
  std::ifstream in(std::string(BALLS_STRESS_DIRECTORY) + "/" + file);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  std::optional<Script> script = reliability::scriptFromText(text.str(), file, error);
  if (!script) ADD_FAILURE() << error;
  return script.value_or(Script{});
}

RunOutcome runAndReport(const char* what, const BuildConfiguration& configuration, const Script& script,
                        const RunOptions& options = {}) {
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome = reliability::runChecked(configuration, script, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s, configuration %c: %llu frames in %.2f s, peak resident memory %ld KiB\n", what, configuration.name,
              static_cast<unsigned long long>(outcome.framesRun), seconds, usage.ru_maxrss);
  testing::Test::RecordProperty("seconds", std::to_string(seconds));
  testing::Test::RecordProperty("peakKiB", std::to_string(usage.ru_maxrss));
  return outcome;
}

TEST(Stress, FiveHundredHeavyBallsOnTheSpawnPoint) {
  const Script script = stressScript("B-heavy-ball-rain.txt");
  ASSERT_EQ(script.size(), 1000u);
  const RunOutcome outcome = runAndReport("500 heavy balls", configurationB, script);
  EXPECT_FALSE(outcome.violation) << *outcome.violation;
  EXPECT_EQ(outcome.framesRun, script.size());
}

TEST(Stress, BallHeldWhileXDropsBallsNextToIt) {
  const Script script = stressScript("B-ball-held-under-x.txt");
  ASSERT_EQ(script.size(), 2000u);
  RunOptions options;
  // The left button stays down from frame 1 on, so the ball picked then stays picked.
  std::optional<std::int32_t> held;
  options.extraCheck = [&held](const BallPhysics& app, std::size_t frame) -> std::optional<std::string> {
    if (frame == 0) return std::nullopt;
    if (frame == 1) held = app.world.selectedBall;
    if (!held) return std::string("the press in frame 1 picked no ball");
    if (app.world.selectedBall == held) return std::nullopt;
    return "the held ball " + std::to_string(*held) + " is no longer selected: selectedBall is " +
           (app.world.selectedBall ? std::to_string(*app.world.selectedBall) : std::string("none"));
  };
  const RunOutcome outcome = runAndReport("ball held while X drops balls", configurationB, script, options);
  EXPECT_FALSE(outcome.violation) << *outcome.violation;
  EXPECT_EQ(outcome.framesRun, script.size());
}

// Balls that share one centre: `count` copies of a ball of the given radius and mass at (x, y),
// each with its own id, optionally after a second centre `offset` to the right of the first.
struct CoincidentCase {
  const char* name;
  float x;
  float y;
  float radius;
  float mass;
  std::size_t count;
  float offset;  // x distance of every other ball from the first centre; 0: all on one centre
};

std::vector<Ball> coincidentBalls(const CoincidentCase& c) {
  std::vector<Ball> balls;
  for (std::size_t i = 0; i < c.count; ++i) {
    Ball ball;
    ball.x = i % 2 == 1 ? c.x + c.offset : c.x;
    ball.y = c.y;
    ball.radius = c.radius;
    ball.mass = c.mass;
    ball.gravity = 100.0f;
    ball.id = static_cast<std::int32_t>(i);
    balls.push_back(ball);
  }
  return balls;
}

class CoincidentCentres : public testing::TestWithParam<CoincidentCase> {};

TEST_P(CoincidentCentres, RunToTheEndWithEveryInvariant) {
  const CoincidentCase& c = GetParam();
  RunOptions options;
  options.startingBalls = coincidentBalls(c);
  // Idle frames with X pressed now and then, so heavy balls land on the pile as well.
  Script script;
  for (std::size_t f = 0; f < coincidentFrames; ++f) {
    reliability::ScriptFrame frame;
    frame.elapsed = f % 50 == 49 ? 2.0f : 1.0f / 60.0f;
    frame.down[static_cast<std::size_t>(reliability::Control::dropHeavyBall)] = f % 40 == 0;
    script.push_back(frame);
  }
  const RunOutcome outcome = runAndReport(c.name, configurationB, script, options);
  EXPECT_FALSE(outcome.violation) << *outcome.violation;
  EXPECT_EQ(outcome.framesRun, script.size());
}

// The screen of configuration B is 1160 x 660.
const CoincidentCase coincidentCases[] = {
    {"two heavy balls in the middle", 580.0f, 330.0f, heavyBallRadius, heavyBallMass, 2, 0.0f},
    {"a field of small balls on one point", 580.0f, 330.0f, 5.0f, 80.0f, 576, 0.0f},
    {"on the top-left corner, against both walls", 5.0f, 5.0f, 5.0f, 80.0f, 50, 0.0f},
    {"on the bottom-right corner, against both walls", 1155.0f, 655.0f, 5.0f, 80.0f, 50, 0.0f},
    {"centred on the corner itself", 0.0f, 0.0f, 5.0f, 80.0f, 20, 0.0f},
    {"apart by a distance whose square underflows", 0.0f, 300.0f, 5.0f, 80.0f, 20, 1.0e-30f},
    {"apart by a distance that barely stays above zero", 0.0f, 300.0f, 5.0f, 80.0f, 20, 1.0e-20f},
};

INSTANTIATE_TEST_SUITE_P(Cases, CoincidentCentres, testing::ValuesIn(coincidentCases),
                         [](const testing::TestParamInfo<CoincidentCase>& test) {
                           std::string name;
                           for (const char* c = test.param.name; *c; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
