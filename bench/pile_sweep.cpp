/*
 * Builds hexagonally packed piles of equal balls and times the frame update on each, one
 * configuration after another. Each pile size gets a fresh engine, so no pile inherits state from
 * the one before. The results go to the file as blocks of ball count and milliseconds, while
 * progress goes to stderr.
 */
#include "bench/pile_sweep.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/ball_physics.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr double stopAtMs = 50.0;        // the sweep ends once a frame takes longer than this
constexpr std::int32_t warmFrames = 30;  // for the rows to fall together into a pile before timing
constexpr std::int32_t timedFrames = 5;
constexpr float massPerRadius = 40.0f;  // as in the starting field
constexpr float pileGravity = 7000.0f;
constexpr float rowHeightShare = 0.8660254f;  // hexagonal packing: rows sqrt(3)/2 diameters apart
constexpr float spacingShare = 1.05f;         // a little room between neighbours: gravity closes it

// `rows` rows of touching balls of the base radius on the floor, each row shifted by a radius.
std::vector<Ball> pile(const BuildConfiguration& configuration, std::int32_t rows) {
  std::vector<Ball> balls;
  const auto r = static_cast<float>(configuration.radiusBase);
  const auto width = static_cast<float>(configuration.screenWidth);
  const auto floor = static_cast<float>(configuration.screenHeight);
  for (std::int32_t row = 0; row < rows; ++row) {
    const float y = floor - r - static_cast<float>(row) * 2.0f * r * rowHeightShare * spacingShare;
    // Odd rows start one radius further right, so each ball sits over a gap. With radius 4, even
    // rows start at x = 4 and odd rows at 8, both in steps of 8.4.
    for (float x = r + (row % 2 == 0 ? 0.0f : r); x + r <= width; x += 2.0f * r * spacingShare) {
      Ball ball;
      ball.x = x;
      ball.y = y;
      ball.radius = r;
      ball.mass = r * massPerRadius;
      ball.gravity = pileGravity;
      // The id is the ball's index in the list, taken before the push.
      ball.id = static_cast<std::int32_t>(balls.size());
      balls.push_back(ball);
    }
  }
  return balls;
}

// Takes the balls by value because they are moved into the world. The clock starts only after the
// warm frames, and the result is the mean of the timed ones.
double frameMs(const BuildConfiguration& configuration, std::vector<Ball> balls) {
  BallPhysics app(configuration);
  constructEngine(app, configuration);
  app.world.ballList = std::move(balls);
  app.world.timeScale = 0.12f;
  for (std::int32_t frame = 0; frame < warmFrames; ++frame) app.OnUserUpdate(frameTime);
  const auto start = std::chrono::steady_clock::now();
  for (std::int32_t frame = 0; frame < timedFrames; ++frame) app.OnUserUpdate(frameTime);
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / timedFrames;
}

}  // namespace

void sweepFrameAgainstBalls(const std::string& path) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return;
  for (const BuildConfiguration& configuration : allConfigurations) {
    const auto r = static_cast<float>(configuration.radiusBase);
    // The extra 1 is the row on the floor, which needs no row step above it. Configuration A gives
    // 652 / 7.27 = 89 further rows, so 90.
    const auto maxRows = static_cast<std::int32_t>((static_cast<float>(configuration.screenHeight) - 2.0f * r) /
                                                   (2.0f * r * rowHeightShare * spacingShare)) +
                         1;
    std::fprintf(out, "# configuration %c\n", configuration.name);
    const std::int32_t rowStep = std::max(1, maxRows / 20);
    // The clamp makes the last step land exactly on maxRows, which the exit test relies on: for A
    // the rows go 4, 8, ... 88, 90.
    for (std::int32_t rows = rowStep;; rows = std::min(rows + rowStep, maxRows)) {
      const std::vector<Ball> balls = pile(configuration, rows);
      const double ms = frameMs(configuration, balls);
      std::fprintf(out, "%zu %.3f\n", balls.size(), ms);
      std::fprintf(stderr, "sweep %c: %zu balls, %.2f ms per frame\n", configuration.name, balls.size(), ms);
      // Tested after printing, so the frame that passes the limit is still in the data.
      if (ms > stopAtMs || rows == maxRows) break;
    }
    // Two blank lines end a gnuplot data set, so each configuration can be picked by index.
    std::fprintf(out, "\n\n");
  }
  std::fclose(out);
}
