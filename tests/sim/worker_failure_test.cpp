#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "sim/integration_pass.hpp"
#include "sim/world_workspace.hpp"
#include "tests/sim/scripted_world.hpp"
#include "tests/sim/sim_test_balls.hpp"
#include "tests/support/failing_starts.hpp"
#include "tests/support/world_run.hpp"

namespace {

using sim_test::ballAt;
using sim_test::bitsOf;

constexpr std::int64_t startsPerSubStep = 6;  // integration, contact, four response workers

// Four overlapping couples far apart, moving into each other: one pair each, in couple order,
// so that response worker j handles couple j alone.
std::vector<Ball> fourCouples() {
  std::vector<Ball> balls;
  for (std::int32_t couple = 0; couple < 4; ++couple) {
    const float x = 100.0f + 200.0f * static_cast<float>(couple);
    balls.push_back(ballAt(x, 300, 10, 40, 2 * couple, 5, 0));
    balls.push_back(ballAt(x + 15.0f, 300, 10, 40, 2 * couple + 1, -5, 0));
  }
  return balls;
}

struct FailedRun {
  olc::rcode result;
  std::string error;
  std::uint64_t framesPresented;
  std::vector<Ball> balls;
};

FailedRun runWithStartFailure(std::int64_t successfulStarts) {
  BallPhysics app(
      sim_test::worldWith(configurationB, fourCouples(), testing_support::startFailingAfter(successfulStarts)));
  std::uint64_t presented = 0;
  const olc::rcode result = testing_support::runHeadless(app, sim_test::framesWith({{}, {}, {}}),
                                                         [&](std::uint64_t, const olc::Sprite&) { ++presented; });
  return {result, app.LastError(), presented, app.world.ballList};
}

TEST(WorkerStartFailure, EndsTheRunCleanlyWithTheCause) {
  struct Case {
    const char* name;
    std::int64_t successfulStarts;
    std::uint64_t framesPresented;
  };
  const Case cases[] = {
      {"integration worker", 0, 0},
      {"contact worker", 1, 0},
      {"response worker 0", 2, 0},
      {"response worker 1", 3, 0},
      {"response worker 2", 4, 0},
      {"response worker 3", 5, 0},
      {"a later sub-step", 7 * startsPerSubStep + 3, 0},
      {"the second frame", 25 * startsPerSubStep + 1, 1},
  };
  for (const Case& c : cases) {
    const FailedRun run = runWithStartFailure(c.successfulStarts);
    EXPECT_EQ(run.result, olc::FAIL) << c.name;
    // What failed, and the system's reason.
    EXPECT_NE(run.error.find("cannot start a worker thread"), std::string::npos) << c.name << ": " << run.error;
    EXPECT_NE(run.error.find(std::make_error_code(std::errc::resource_unavailable_try_again).message()),
              std::string::npos)
        << c.name << ": " << run.error;
    EXPECT_EQ(run.framesPresented, c.framesPresented) << c.name;
    for (const Ball& ball : run.balls) EXPECT_FALSE(sim_test::anyNonNumber(ball)) << c.name;
  }
  // A world made without the policy runs whole, in the same process.
  BallPhysics app(sim_test::worldWith(configurationB, fourCouples()));
  EXPECT_EQ(testing_support::runHeadless(app, sim_test::framesWith({{}, {}, {}})), olc::OK);
  EXPECT_TRUE(app.LastError().empty()) << app.LastError();
  EXPECT_EQ(app.world.workspace().profile.frames, 3u);
}

TEST(WorkerStartFailure, WorkersStartedBeforeTheFailureFinishTheirWork) {
  // The balls after the first sub-step's motion, with no contact or response yet.
  std::vector<Ball> moved = fourCouples();
  for (Ball& ball : moved) moveBall(ball, sim_test::normalElapsed, 1.0f, configurationB);

  const FailedRun integrationFails = runWithStartFailure(0);
  EXPECT_EQ(bitsOf(integrationFails.balls[0].x), bitsOf(100.0f)) << "nothing ran";

  const FailedRun contactFails = runWithStartFailure(1);
  EXPECT_EQ(bitsOf(contactFails.balls[0].x), bitsOf(moved[0].x)) << "the motion ran, the contacts did not";

  // Response worker 2 cannot start: workers 0 and 1 have resolved couples 0 and 1 and were
  // joined; couples 2 and 3 were separated but not resolved.
  const FailedRun responseFails = runWithStartFailure(4);
  for (std::size_t couple = 0; couple < 4; ++couple) {
    const Ball& left = responseFails.balls[2 * couple];
    EXPECT_LT(left.x, moved[2 * couple].x) << "couple " << couple << " separated";
    if (couple < 2) {
      EXPECT_NE(bitsOf(left.vx), bitsOf(moved[2 * couple].vx)) << "couple " << couple << " resolved";
    } else {
      EXPECT_EQ(bitsOf(left.vx), bitsOf(moved[2 * couple].vx)) << "couple " << couple << " not resolved";
    }
  }
}

TEST(WorkerStartFailure, EverySubStepStartsSixWorkersEvenWithNoBalls) {
  // Two frames of configuration B make exactly 2 * 25 * 6 starts: a failure injected after that
  // many is never reached, one injected a start earlier ends the run.
  for (const bool withBalls : {false, true}) {
    const std::int64_t starts = 2 * 25 * startsPerSubStep;
    for (const std::int64_t successfulStarts : {starts, starts - 1}) {
      BallPhysics app(sim_test::worldWith(configurationB, withBalls ? fourCouples() : std::vector<Ball>{},
                                          testing_support::startFailingAfter(successfulStarts)));
      const olc::rcode result = testing_support::runHeadless(app, sim_test::framesWith({{}, {}}));
      EXPECT_EQ(result, successfulStarts == starts ? olc::OK : olc::FAIL)
          << (withBalls ? "with balls, " : "no balls, ") << successfulStarts << " starts allowed";
    }
  }
}

}  // namespace
