#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/frame.hpp"
#include "sim/integration_pass.hpp"
#include "tests/sim/scripted_world.hpp"
#include "tests/sim/sim_test_balls.hpp"
#include "tests/support/world_run.hpp"

namespace {

using sim_test::ballAt;
using sim_test::bitsOf;
using sim_test::Controls;
using sim_test::framesWith;
using sim_test::normalElapsed;

struct Seen {
  float timeScale;
  std::optional<std::int32_t> selected;
  std::vector<Ball> balls;
  olc::Sprite picture;
};

struct RunRecord {
  olc::rcode result;
  std::vector<Seen> frames;
  FrameProfile profile;
};

RunRecord runFrames(const BuildConfiguration& configuration, std::vector<Ball> balls,
                    std::vector<olc::FrameSample> frames) {
  BallPhysics app(sim_test::worldWith(configuration, std::move(balls)));
  RunRecord run;
  run.result = testing_support::runHeadless(app, std::move(frames), [&](std::uint64_t, const olc::Sprite& target) {
    run.frames.push_back({app.world.timeScale, app.world.selectedBall, app.world.ballList, target});
  });
  run.profile = app.world.workspace().profile;
  return run;
}

TEST(FrameOrder, SubStepsThenTheDrawingThenTheKeyboard) {
  // runFrame with a sub-step and a drawing that only record when and what they saw.
  struct Case {
    const BuildConfiguration& configuration;
    std::int32_t subSteps;
    bool quit;
    bool goOn;
  };
  const Case cases[] = {{configurationA, 40, false, true},
                        {configurationB, 25, true, false},
                        {configurationC, 100, false, true},
                        {configurationD, 50, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configuration.name);
    World world = sim_test::worldWith(c.configuration, {ballAt(50, 50, 5, 40, 0)});
    FrameInput input;
    input.dropHeavyBall = {true, false, true};
    input.slowMotion = {true, false, true};
    input.quit = {c.quit, false, c.quit};
    std::int32_t subStepsRun = 0;
    std::int32_t subStepsBeforeDrawing = -1;
    std::size_t ballsDrawn = 0;
    std::int32_t drawings = 0;
    const bool goOn = runFrame(
        world, input, 0.25f,
        [&](World& stepped, const FrameInput& seen, float elapsed) {
          EXPECT_EQ(&stepped, &world);
          EXPECT_EQ(&seen, &input);
          EXPECT_EQ(elapsed, 0.25f);
          EXPECT_EQ(stepped.timeScale, 1.0f);  // SPACE acts only from the next frame
          ++subStepsRun;
        },
        [&](const World& drawn) {
          subStepsBeforeDrawing = subStepsRun;
          ballsDrawn = drawn.ballList.size();
          ++drawings;
        });
    EXPECT_EQ(subStepsRun, c.subSteps);
    EXPECT_EQ(subStepsBeforeDrawing, c.subSteps);
    EXPECT_EQ(drawings, 1);
    EXPECT_EQ(ballsDrawn, 1u);             // the ball X adds is not drawn in its own frame
    EXPECT_EQ(world.ballList.size(), 2u);  // but it was added after the drawing
    EXPECT_EQ(world.timeScale, 0.024f);
    EXPECT_EQ(goOn, c.goOn);
    EXPECT_EQ(world.workspace().profile.frames, 1u);
  }
}

TEST(FrameTimeScale, FirstFrameRunsAtOneAndSpaceActsFromTheNextFrame) {
  // One falling ball; its motion shows the time scale each frame's sub-steps used.
  const Ball start = ballAt(500, 100, 5, 200, 0, 0, 0, 7000);
  const RunRecord run =
      runFrames(configurationB, {start}, framesWith({{.slowMotion = true}, {.slowMotion = true}, {}, {}, {}}));
  ASSERT_EQ(run.result, olc::OK);
  ASSERT_EQ(run.frames.size(), 5u);
  const float usedScale[] = {1.0f, 0.024f, 0.024f, 0.12f, 0.12f};
  const float setScale[] = {0.024f, 0.024f, 0.12f, 0.12f, 0.12f};
  // Worked out by hand: a frame of simulated time T = elapsed * scale adds g T to vy and
  // vy T + g T^2 (1 + 1/25) / 2 to y (semi-implicit Euler over 25 sub-steps), g = 7000.
  const float workedY[] = {101.0111f, 101.0584f, 101.1067f, 101.3658f, 101.6529f};
  const float workedVy[] = {116.6667f, 119.4667f, 122.2667f, 136.2667f, 150.2667f};
  Ball expected = start;
  for (std::size_t frame = 0; frame < run.frames.size(); ++frame) {
    EXPECT_NEAR(run.frames[frame].balls[0].y, workedY[frame], 5e-3f) << "frame " << frame;
    EXPECT_NEAR(run.frames[frame].balls[0].vy, workedVy[frame], 5e-3f) << "frame " << frame;
    // And bit for bit the frame's 25 motion steps at that scale, nothing more.
    for (int step = 0; step < 25; ++step) moveBall(expected, normalElapsed, usedScale[frame], configurationB);
    EXPECT_EQ(bitsOf(run.frames[frame].balls[0].y), bitsOf(expected.y)) << "frame " << frame;
    EXPECT_EQ(bitsOf(run.frames[frame].balls[0].vy), bitsOf(expected.vy)) << "frame " << frame;
    EXPECT_EQ(bitsOf(run.frames[frame].timeScale), bitsOf(setScale[frame])) << "frame " << frame;
  }
}

TEST(FramePull, EverySubStepOfTheFramePullsAfterItsMotion) {
  // Alone and weightless: only motion and pull act, so the frame equals 25 motion steps, each
  // followed by the pull of that sub-step.
  const Ball start = ballAt(300, 300, 20, 100, 0, 0, 0, 0);
  const RunRecord run = runFrames(configurationB, {start},
                                  framesWith({{.x = 310, .y = 295, .pull = true}, {.x = 310, .y = 295, .pull = true}}));
  ASSERT_EQ(run.frames.size(), 2u);
  Ball expected = start;
  const float usedScale[] = {1.0f, 0.12f};
  for (std::size_t frame = 0; frame < 2; ++frame) {
    for (int step = 0; step < 25; ++step) {
      moveBall(expected, normalElapsed, usedScale[frame], configurationB);
      expected.vx = expected.vx + ((310.0f - expected.x) * 0.28f) / 1.4f;
      expected.vy = expected.vy + (295.0f - expected.y) * 0.28f;
    }
    EXPECT_EQ(run.frames[frame].selected, 0);
    EXPECT_EQ(bitsOf(run.frames[frame].balls[0].x), bitsOf(expected.x)) << frame;
    EXPECT_EQ(bitsOf(run.frames[frame].balls[0].vx), bitsOf(expected.vx)) << frame;
    EXPECT_EQ(bitsOf(run.frames[frame].balls[0].vy), bitsOf(expected.vy)) << frame;
  }
}

TEST(FrameKeyboard, XPressedAndHeldAddsOneHeavyBallPerPress) {
  struct Case {
    const BuildConfiguration& configuration;
    float spawnX, spawnY;  // the centre of the screen
  };
  for (const Case& c : {Case{configurationB, 580.0f, 330.0f}, Case{configurationC, 683.0f, 384.0f}}) {
    const BuildConfiguration& configuration = c.configuration;
    SCOPED_TRACE(configuration.name);
    const std::vector<Ball> start = {ballAt(50, 50, 5, 40, 0), ballAt(100, 50, 5, 40, 1)};
    const RunRecord run = runFrames(configuration, start,
                                    framesWith({{.dropHeavyBall = true},
                                                {.dropHeavyBall = true},
                                                {.dropHeavyBall = true},
                                                {},
                                                {.dropHeavyBall = true},
                                                {}}));
    ASSERT_EQ(run.frames.size(), 6u);
    const std::size_t sizes[] = {3, 3, 3, 3, 4, 4};
    for (std::size_t frame = 0; frame < 6; ++frame) EXPECT_EQ(run.frames[frame].balls.size(), sizes[frame]) << frame;

    // Appended after the frame's drawing and motion: exactly as made, at the screen's centre.
    const Ball& added = run.frames[0].balls[2];
    EXPECT_EQ(added.id, 2);
    EXPECT_EQ(bitsOf(added.x), bitsOf(c.spawnX));
    EXPECT_EQ(bitsOf(added.y), bitsOf(c.spawnY));
    for (float field : {added.vx, added.vy, added.ax, added.ay}) EXPECT_EQ(bitsOf(field), bitsOf(0.0f));
    EXPECT_EQ(added.radius, 42.0f);
    EXPECT_EQ(added.mass, 48000.0f);
    EXPECT_EQ(added.gravity, 11500.0f);
    EXPECT_EQ(
        run.frames[0].picture.GetPixel(static_cast<std::int32_t>(added.x), static_cast<std::int32_t>(added.y)).n(),
        0xFFFF00FFu)
        << "drawn only from the next frame on";
    EXPECT_EQ(
        run.frames[1].picture.GetPixel(static_cast<std::int32_t>(added.x), static_cast<std::int32_t>(added.y)).n(),
        0xFF000000u);
    EXPECT_GT(run.frames[1].balls[2].y, added.y);  // moved from the next frame on

    const Ball& second = run.frames[4].balls[3];
    EXPECT_EQ(second.id, 3);
    EXPECT_EQ(second.x, added.x);
    EXPECT_EQ(second.y, added.y);
  }
}

TEST(FrameKeyboard, EscapeStillCompletesItsFrameAndEndsTheRun) {
  const Ball start = ballAt(300, 100, 5, 40, 0, 0, 0, 7000);
  const RunRecord run = runFrames(configurationB, {start},
                                  framesWith({{}, {.dropHeavyBall = true, .slowMotion = true, .quit = true}, {}, {}}));
  EXPECT_EQ(run.result, olc::OK);
  ASSERT_EQ(run.frames.size(), 2u);  // the frames after ESC never run
  EXPECT_EQ(run.profile.frames, 2u);
  EXPECT_EQ(run.profile.subSteps, 2u * 25u);
  const Seen& last = run.frames[1];
  EXPECT_GT(last.balls[0].y, run.frames[0].balls[0].y);  // its sub-steps ran
  EXPECT_EQ(last.balls.size(), 2u);                      // X was handled
  EXPECT_EQ(bitsOf(last.timeScale), bitsOf(0.024f));     // and SPACE
  EXPECT_EQ(last.picture.GetPixel(300, static_cast<std::int32_t>(last.balls[0].y)).n(), 0xFF000000u);  // and drawn
}

// A key that went down and up again between two frames, as the engine hands it on.
olc::FrameSample withTap(olc::FrameSample sample, olc::Key key) {
  const auto index = static_cast<std::size_t>(key);
  sample.input.keysDown[index] = false;
  sample.input.keysWentDown[index] = true;
  sample.input.keysWentUp[index] = true;
  return sample;
}

TEST(FrameKeyboard, KeysTappedBetweenFramesActAsPresses) {
  const Ball start = ballAt(300, 100, 5, 40, 0, 0, 0, 7000);
  const olc::FrameSample idle = sim_test::frameWith({});
  {
    SCOPED_TRACE("X tapped twice, frames apart: a ball for each tap");
    const RunRecord run =
        runFrames(configurationB, {start}, {withTap(idle, olc::Key::X), idle, withTap(idle, olc::Key::X), idle});
    ASSERT_EQ(run.frames.size(), 4u);
    const std::size_t sizes[] = {2, 2, 3, 3};
    for (std::size_t frame = 0; frame < 4; ++frame) EXPECT_EQ(run.frames[frame].balls.size(), sizes[frame]) << frame;
  }
  {
    SCOPED_TRACE("ESC tapped: the run ends after that frame");
    const RunRecord run = runFrames(configurationB, {start}, {idle, withTap(idle, olc::Key::ESCAPE), idle, idle});
    EXPECT_EQ(run.result, olc::OK);
    EXPECT_EQ(run.frames.size(), 2u);
  }
  {
    SCOPED_TRACE("SPACE tapped: no slow motion, since it is read while held");
    const RunRecord run = runFrames(configurationB, {start}, {idle, withTap(idle, olc::Key::SPACE), idle});
    ASSERT_EQ(run.frames.size(), 3u);
    for (const Seen& frame : run.frames) EXPECT_EQ(bitsOf(frame.timeScale), bitsOf(0.12f));
  }
}

TEST(FrameKeyboard, HeldBallStaysSelectedAndPulledWhenXAddsABall) {
  const std::vector<Ball> start = {ballAt(100, 100, 5, 40, 0), ballAt(200, 100, 20, 40, 1), ballAt(900, 100, 5, 40, 2)};
  const Controls hold{.x = 210, .y = 100, .pull = true};
  Controls holdAndX = hold;
  holdAndX.dropHeavyBall = true;
  const RunRecord run = runFrames(configurationB, start, framesWith({hold, holdAndX, hold, hold}));
  ASSERT_EQ(run.frames.size(), 4u);
  for (const Seen& frame : run.frames) EXPECT_EQ(frame.selected, 1);
  EXPECT_EQ(run.frames[1].balls.size(), 4u);
  // Still pulled towards the pointer to its right in the frames after the append.
  EXPECT_GT(run.frames[2].balls[1].x, run.frames[1].balls[1].x);
  EXPECT_GT(run.frames[3].balls[1].x, run.frames[2].balls[1].x);
  EXPECT_NE(bitsOf(run.frames[3].balls[1].vx), bitsOf(run.frames[2].balls[1].vx));
  EXPECT_EQ(run.frames[3].balls[0].vx, 0.0f);
}

TEST(FrameContacts, SpawnedBallsOnOnePointArePushedApartWithoutNonNumbers) {
  // Two X presses in a row: the second ball is added on top of the first before it fell far.
  const RunRecord run =
      runFrames(configurationB, {}, framesWith({{.dropHeavyBall = true}, {}, {.dropHeavyBall = true}, {}, {}, {}}));
  ASSERT_EQ(run.frames.size(), 6u);
  for (const Seen& frame : run.frames) {
    for (const Ball& ball : frame.balls) EXPECT_FALSE(sim_test::anyNonNumber(ball));
  }
  const std::vector<Ball>& balls = run.frames.back().balls;
  ASSERT_EQ(balls.size(), 2u);
  const float dx = balls[0].x - balls[1].x, dy = balls[0].y - balls[1].y;
  EXPECT_GE(dx * dx + dy * dy, 83.0f * 83.0f);  // apart, up to the overlap of one sub-step
}

TEST(FrameTimeScale, SameElapsedTimeAdvancesEveryConfigurationAlike) {
  // A frame is elapsed * timeScale of simulated time however many sub-steps divide it; what a
  // sub-step adds unscaled, the pull, grows with their number.
  std::vector<std::pair<std::int32_t, float>> pullBySubSteps;
  for (const BuildConfiguration& configuration : allConfigurations) {
    SCOPED_TRACE(configuration.name);
    const RunRecord fall = runFrames(configuration, {ballAt(500, 100, 5, 200, 0, 0, 0, 7000)}, framesWith({{}}));
    const float t = normalElapsed;
    const auto n = static_cast<float>(configuration.subStepCount);
    EXPECT_NEAR(fall.frames[0].balls[0].vy, 7000.0f * t, 1e-3f);
    // Semi-implicit Euler over n steps: g t^2 (1 + 1/n) / 2.
    EXPECT_NEAR(fall.frames[0].balls[0].y, 100.0f + 0.5f * 7000.0f * t * t * (1.0f + 1.0f / n), 1e-3f);

    // Weightless, held 10 pixels below its centre: each sub-step adds up to 0.28 * 10.
    const RunRecord pull = runFrames(configuration, {ballAt(500, 100, 20, 200, 0, 0, 0, 0)},
                                     framesWith({{.x = 500, .y = 110, .pull = true}}));
    const float vy = pull.frames[0].balls[0].vy;
    EXPECT_GT(vy / n, 2.5f);
    EXPECT_LE(vy / n, 2.8f);
    pullBySubSteps.emplace_back(configuration.subStepCount, vy);
  }
  std::sort(pullBySubSteps.begin(), pullBySubSteps.end());
  for (std::size_t i = 1; i < pullBySubSteps.size(); ++i) {
    EXPECT_GT(pullBySubSteps[i].second, pullBySubSteps[i - 1].second) << pullBySubSteps[i].first << " sub-steps";
  }
}

// The engine's settings as the program makes them, seen where a window would be opened.
class SettingsSeen : public olc::HeadlessPlatform {
 public:
  SettingsSeen() : olc::HeadlessPlatform(std::vector<olc::FrameSample>{}) {}
  std::optional<std::string> open(const olc::EngineSettings& settings) override {
    seen = settings;
    return "no window here";
  }
  olc::EngineSettings seen;
};

TEST(FrameTime, TheWindowAndThePageHandAFrameATenthOfASecondAtMost) {
  // A slow frame of C with heavy balls on its pile must not make the next step longer still.
  for (const BuildConfiguration& configuration : allConfigurations) {
    SCOPED_TRACE(configuration.name);
    BallPhysics app(configuration);
    ASSERT_EQ(constructEngine(app, configuration), olc::OK);
    SettingsSeen platform;
    EXPECT_EQ(app.Start(platform), olc::FAIL);
    EXPECT_EQ(platform.seen.maxFrameSeconds, 0.1f);
    EXPECT_EQ(platform.seen.screenWidth, configuration.screenWidth);
  }
}

}  // namespace
