#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "sim/mouse_step.hpp"
#include "tests/sim/scripted_world.hpp"
#include "tests/sim/sim_test_balls.hpp"
#include "tests/support/world_run.hpp"

namespace {

using sim_test::ballAt;
using sim_test::bitsOf;
using sim_test::Controls;
using sim_test::framesWith;

// The engine's input of each frame reaches one mouseStep and nothing else moves the balls, so
// that every frame shows the mouse rules alone.

struct Seen {
  // Empty when no ball is held. The tests give each ball an id equal to its place in the list, so
  // the number reads as either.
  std::optional<std::int32_t> selected;
  std::vector<Ball> balls;
};

std::vector<Seen> runMouse(std::vector<Ball> balls, std::vector<olc::FrameSample> frames) {
  World world = sim_test::worldWith(configurationB, std::move(balls));
  std::vector<Seen> seen;
  for (const testing_support::RecordedFrame& frame : testing_support::recordFrames(configurationB, std::move(frames))) {
    // No elapsed time is handed on, so pulls and launches are amounts per step, not per second.
    mouseStep(world, frame.input);
    // Both members are copied, so later steps cannot change what an earlier entry shows.
    seen.push_back({world.selectedBall, world.ballList});
  }
  return seen;
}

TEST(MouseSelection, PressPicksTheFirstBallUnderThePointer) {
  struct Case {
    const char* name;
    std::int32_t x, y;
    bool left, right;
    std::optional<std::int32_t> selected;
  };
  // Ball 0 and ball 1 overlap around x = 108; ball 2 lies alone.
  const std::vector<Ball> balls = {ballAt(100, 100, 10, 40, 0), ballAt(115, 100, 10, 40, 1),
                                   ballAt(300, 100, 10, 40, 2)};
  const Case cases[] = {
      {"under both, left", 108, 100, true, false, 0},
      {"under both, right", 108, 100, false, true, 0},
      {"under the later one only", 120, 100, true, false, 1},
      {"exactly on the rim", 310, 100, true, false, std::nullopt},
      {"just inside the rim", 309, 100, true, false, 2},
      {"on the background", 200, 200, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> seen =
        runMouse(balls, framesWith({{.x = c.x, .y = c.y, .pull = c.left, .flick = c.right}}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].selected, c.selected) << c.name;
  }
}

TEST(MouseSelection, BallOfRadiusZeroIsNeverPickedAndAnEmptyListPicksNothing) {
  EXPECT_EQ(runMouse({ballAt(100, 100, 0, 40, 0)}, framesWith({{.x = 100, .y = 100, .pull = true}}))[0].selected,
            std::nullopt);
  const std::vector<Seen> empty = runMouse({}, framesWith({{.x = 5, .y = 5, .pull = true},
                                                           {.x = 5, .y = 5, .pull = true},
                                                           {.x = 5, .y = 5, .flick = true},
                                                           {.x = 5, .y = 5}}));
  for (const Seen& frame : empty) EXPECT_EQ(frame.selected, std::nullopt);
}

TEST(MousePull, HeldLeftButtonPullsTheSelectedBallEveryStep) {
  const std::vector<Seen> seen = runMouse(
      {ballAt(100.5f, 200.25f, 10, 40, 0, 1, 2)},
      framesWith({{.x = 105, .y = 195, .pull = true}, {.x = 150, .y = 100, .pull = true}, {.x = 150, .y = 100}}));
  ASSERT_EQ(seen.size(), 3u);
  // The frame of the press pulls already, towards the pointer of that frame.
  const float vx0 = 1.0f + ((105.0f - 100.5f) * 0.28f) / 1.4f;
  const float vy0 = 2.0f + (195.0f - 200.25f) * 0.28f;
  EXPECT_EQ(bitsOf(seen[0].balls[0].vx), bitsOf(vx0));
  EXPECT_EQ(bitsOf(seen[0].balls[0].vy), bitsOf(vy0));
  // Held: the horizontal pull is 1.4 times weaker than the vertical one.
  const float vx1 = vx0 + ((150.0f - 100.5f) * 0.28f) / 1.4f;
  const float vy1 = vy0 + (100.0f - 200.25f) * 0.28f;
  EXPECT_EQ(bitsOf(seen[1].balls[0].vx), bitsOf(vx1));
  EXPECT_EQ(bitsOf(seen[1].balls[0].vy), bitsOf(vy1));
  EXPECT_NE(bitsOf(vx1 - vx0), bitsOf(((150.0f - 100.5f) * 0.2f))) << "the case cannot tell 0.28 / 1.4 from 0.2";
  // Released: dropped, and no pull in the frame of the release.
  EXPECT_EQ(seen[2].selected, std::nullopt);
  EXPECT_EQ(bitsOf(seen[2].balls[0].vx), bitsOf(vx1));
}

TEST(MousePull, RightPressOnTheBackgroundEndsThePull) {
  const std::vector<Seen> seen =
      runMouse({ballAt(100, 100, 10, 40, 0)}, framesWith({{.x = 100, .y = 100, .pull = true},
                                                          {.x = 300, .y = 300, .pull = true, .flick = true},
                                                          {.x = 300, .y = 300, .pull = true}}));
  EXPECT_EQ(seen[0].selected, 0);
  EXPECT_EQ(seen[1].selected, std::nullopt);
  EXPECT_EQ(seen[1].balls[0].vx, 0.0f);
  EXPECT_EQ(seen[2].balls[0].vy, 0.0f);
}

TEST(MouseFlick, RightReleaseLaunchesTowardsThePointerInWholePixels) {
  struct Case {
    const char* name;
    float ballX, ballY;
    std::int32_t pointerX, pointerY;
    float vx, vy;
  };
  // The offset is pointer minus the truncated centre, in integers, times 4.
  const Case cases[] = {
      {"centre truncated, not rounded", 100.7f, 200.9f, 90, 250, 4 * (90 - 100), 4 * (250 - 200)},
      {"pointer on the centre's pixel stops it", 100.7f, 200.9f, 100, 200, 0, 0},
      {"towards the top left", 500.2f, 300.6f, 0, 0, -2000, -1200},
  };
  for (const Case& c : cases) {
    const std::vector<Seen> seen = runMouse(
        {ballAt(c.ballX, c.ballY, 20, 40, 0, 7, -8)},
        framesWith({{.x = static_cast<std::int32_t>(c.ballX), .y = static_cast<std::int32_t>(c.ballY), .flick = true},
                    {.x = c.pointerX, .y = c.pointerY}}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].selected, 0) << c.name;
    EXPECT_EQ(seen[0].balls[0].vx, 7.0f) << c.name << ": the right button does not pull";
    EXPECT_EQ(bitsOf(seen[1].balls[0].vx), bitsOf(c.vx)) << c.name;
    EXPECT_EQ(bitsOf(seen[1].balls[0].vy), bitsOf(c.vy)) << c.name;
    EXPECT_EQ(seen[1].selected, std::nullopt) << c.name;
  }
}

TEST(MouseFlick, ReleasingBothButtonsTogetherLaunchesNothing) {
  const std::vector<Seen> seen =
      runMouse({ballAt(100, 100, 10, 40, 0)}, framesWith({{.x = 100, .y = 100, .pull = true, .flick = true},
                                                          {.x = 100, .y = 100, .pull = true, .flick = true},
                                                          {.x = 400, .y = 400}}));
  EXPECT_EQ(seen[1].selected, 0);
  EXPECT_EQ(seen[2].selected, std::nullopt);
  // Still the pull of the held frames, not 4 * 300.
  EXPECT_EQ(seen[2].balls[0].vx, seen[1].balls[0].vx);
  EXPECT_EQ(seen[2].balls[0].vy, seen[1].balls[0].vy);
}

TEST(MouseFlick, LeftPressWithRightReleaseSelectsPullsAndLaunchesAfresh) {
  const std::vector<Seen> seen =
      runMouse({ballAt(100, 100, 10, 40, 0), ballAt(300, 100, 10, 40, 1)},
               framesWith({{.x = 100, .y = 100, .flick = true}, {.x = 305, .y = 104, .pull = true}}));
  // The second frame picks ball 1, pulls it, then launches it and drops the selection.
  EXPECT_EQ(seen[1].selected, std::nullopt);
  EXPECT_EQ(seen[1].balls[0].vx, 0.0f);
  EXPECT_EQ(seen[1].balls[1].vx, 4.0f * 5);
  EXPECT_EQ(seen[1].balls[1].vy, 4.0f * 4);
}

TEST(MouseFlick, ReleaseWithNothingSelectedChangesNothing) {
  const std::vector<Seen> seen = runMouse({ballAt(100, 100, 10, 40, 0, 3, 4)},
                                          framesWith({{.x = 200, .y = 200, .flick = true}, {.x = 100, .y = 100}}));
  EXPECT_EQ(seen[1].balls[0].vx, 3.0f);
  EXPECT_EQ(seen[1].balls[0].vy, 4.0f);
}

}  // namespace
