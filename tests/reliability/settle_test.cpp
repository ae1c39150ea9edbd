#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/ball_physics.hpp"
#include "tests/reliability/checked_run.hpp"

// Configuration C with a dozen heavy balls dropped onto its settled pile, every frame as long as
// the frame clock lets one be: the slowest a window can run it. The world must keep every
// invariant (finite, inside the walls) after every frame and come to rest again.

namespace {

constexpr std::size_t pileFrames = 200;  // the starting field falls and settles
constexpr std::size_t heavyBalls = 12;   // as many as a user drops by hand
constexpr std::size_t dropInterval = 2;  // X held for one frame, let go for the next
constexpr std::size_t restFrames = 500;  // after the last drop
constexpr std::size_t lookedAtFrames = 100;

// How far balls move in one frame once the pile has come to rest. The heavy balls keep a few
// small balls under them jostling: measured at frames of 0.1 s over the last hundred frames, no
// ball moved more than 23 pixels in a frame and at most 87 (of 3204) more than 4 pixels; at frames
// of 1/60 s the balls under the heavy ones move as fast, 6 pixels of those shorter frames. A pile
// that boils (frames of 0.25 s and more) throws balls 300 pixels a frame, hundreds of them more
// than 4.
constexpr float restingMovePixels = 40.0f;
constexpr float smallMovePixels = 4.0f;
constexpr std::size_t mostBallsMovingMore = 200;

struct FrameMoves {
  float largest = 0.0f;
  std::size_t moreThanSmall = 0;
};

FrameMoves movesSince(const std::vector<Ball>& before, const std::vector<Ball>& after) {
  FrameMoves moves;
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    const float move = std::hypot(after[i].x - before[i].x, after[i].y - before[i].y);
    moves.largest = std::max(moves.largest, move);
    moves.moreThanSmall += move > smallMovePixels;
  }
  return moves;
}

TEST(Settle, ConfigurationCWithHeavyBallsComesToRestAtTheLongestFrame) {
  reliability::Script script(pileFrames + heavyBalls * dropInterval + restFrames);
  for (reliability::ScriptFrame& frame : script) frame.elapsed = maxFrameSeconds;
  for (std::size_t ball = 0; ball < heavyBalls; ++ball) {
    script[pileFrames + ball * dropInterval].down[static_cast<std::size_t>(reliability::Control::dropHeavyBall)] = true;
  }

  std::vector<Ball> previous;
  std::vector<FrameMoves> moves(script.size());
  std::vector<double> frameMilliseconds(script.size(), 0.0);
  auto frameStart = std::chrono::steady_clock::now();
  reliability::RunOptions options;
  options.extraCheck = [&](const BallPhysics& app, std::size_t frame) -> std::optional<std::string> {
    const auto now = std::chrono::steady_clock::now();
    frameMilliseconds[frame] = std::chrono::duration<double, std::milli>(now - frameStart).count();
    frameStart = now;
    moves[frame] = movesSince(previous, app.world.ballList);
    previous = app.world.ballList;
    return std::nullopt;
  };
  const reliability::RunOutcome outcome = reliability::runChecked(configurationC, script, options);
  ASSERT_FALSE(outcome.violation) << *outcome.violation;
  ASSERT_EQ(outcome.framesRun, script.size());

  // The run, 50 frames at a time from the first drop: how far the balls moved and how long the
  // frames took (the figures the bound was chosen with).
  for (std::size_t from = pileFrames; from < script.size(); from += 50) {
    const std::size_t to = std::min(from + 50, script.size());
    FrameMoves worst;
    double milliseconds = 0.0;
    for (std::size_t f = from; f < to; ++f) {
      worst.largest = std::max(worst.largest, moves[f].largest);
      worst.moreThanSmall = std::max(worst.moreThanSmall, moves[f].moreThanSmall);
      milliseconds += frameMilliseconds[f];
    }
    std::printf("frames %zu-%zu: largest move %.1f px a frame, at most %zu balls over %.0f px, %.0f ms a frame\n", from,
                to - 1, static_cast<double>(worst.largest), worst.moreThanSmall, static_cast<double>(smallMovePixels),
                milliseconds / static_cast<double>(to - from));
  }
  for (std::size_t frame = script.size() - lookedAtFrames; frame < script.size(); ++frame) {
    EXPECT_LE(moves[frame].largest, restingMovePixels) << "frame " << frame << ": the pile has not come to rest";
    EXPECT_LE(moves[frame].moreThanSmall, mostBallsMovingMore)
        << "frame " << frame << ": the pile has not come to rest";
  }
}

}  // namespace
