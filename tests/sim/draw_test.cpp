#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/ball_physics.hpp"
#include "app/draw_world.hpp"
#include "sim/world_workspace.hpp"
#include "tests/sim/scripted_world.hpp"
#include "tests/sim/sim_test_balls.hpp"
#include "tests/support/world_run.hpp"

namespace {

using sim_test::ballAt;

constexpr std::uint32_t magenta = 0xFFFF00FFu;
constexpr std::uint32_t black = 0xFF000000u;
// The top byte is alpha, then blue, green and red: 0x2E is blue 46, 0x24 green 36, 0x16 red 22.
constexpr std::uint32_t selectedColour = 0xE62E2416u;  // alpha 230, written as it is

// Draws the given balls into a fresh draw target of configuration B's screen.
struct Drawing {
  explicit Drawing(std::vector<Ball> balls, std::optional<std::int32_t> selected = std::nullopt)
      : target(configurationB.screenWidth, configurationB.screenHeight) {
    // The world is local, so only the painted target outlives the constructor.
    World world(configurationB);
    world.ballList = std::move(balls);
    world.selectedBall = selected;
    drawWorld(world, target);
  }
  std::uint32_t at(std::int32_t x, std::int32_t y) const { return target.GetPixel(x, y).n(); }
  olc::Sprite target;
};

TEST(DrawWorld, CentresAreTruncatedAndRadiiTooWithAFloorOfOne) {
  struct Case {
    const char* name;
    Ball ball;
    std::int32_t x, y, radius;  // the disc that must be painted
  };
  // Rounding instead of truncating would give centre 11, 21 in the first case and radius 3 in the
  // second.
  const Case cases[] = {
      {"centre 10.9, 20.9 drawn on 10, 20", ballAt(10.9f, 20.9f, 3, 1, 0), 10, 20, 3},
      {"radius 2.9 drawn as 2", ballAt(50.5f, 50.5f, 2.9f, 1, 0), 50, 50, 2},
      {"radius 0.4 drawn as 1", ballAt(80, 80, 0.4f, 1, 0), 80, 80, 1},
      {"radius 0 drawn as 1", ballAt(90, 90, 0, 1, 0), 90, 90, 1},
  };
  for (const Case& c : cases) {
    const Drawing drawing({c.ball});
    // The square reaches one pixel past the disc on each side, so a disc painted too large fails
    // as well as one too small.
    for (std::int32_t dy = -c.radius - 1; dy <= c.radius + 1; ++dy) {
      for (std::int32_t dx = -c.radius - 1; dx <= c.radius + 1; ++dx) {
        // With radius 1, offset (1, 0) gives 1 and is inside, (1, 1) gives 2 and is not: a plus of
        // five pixels.
        const bool inside = dx * dx + dy * dy <= c.radius * c.radius;
        EXPECT_EQ(drawing.at(c.x + dx, c.y + dy), inside ? black : magenta) << c.name << " at " << dx << ", " << dy;
      }
    }
  }
}

TEST(DrawWorld, SelectedBallHasItsOwnColourAndLaterBallsCoverIt) {
  // On row 50, ball 0 spans x 40 to 60 and ball 1 spans 48 to 68, so 42 belongs to ball 0 alone
  // and 50 to both.
  const Drawing drawing({ballAt(50, 50, 10, 1, 0), ballAt(58, 50, 10, 1, 1), ballAt(200, 50, 10, 1, 2)}, 0);
  EXPECT_EQ(drawing.at(42, 50), selectedColour);
  EXPECT_EQ(drawing.at(50, 50), black);  // ball 1, later in the list, covers it
  EXPECT_EQ(drawing.at(200, 50), black);
  // Blending over the magenta would lift red from 22 to about 45.
  const olc::Pixel pixel = drawing.target.GetPixel(42, 50);
  EXPECT_EQ(pixel.r, 22);
  EXPECT_EQ(pixel.g, 36);
  EXPECT_EQ(pixel.b, 46);
  EXPECT_EQ(pixel.a, 230);

  const Drawing later({ballAt(50, 50, 10, 1, 0), ballAt(58, 50, 10, 1, 1)}, 1);
  EXPECT_EQ(later.at(50, 50), selectedColour);  // the selected one painted over ball 0
  EXPECT_EQ(later.at(42, 50), black);
}

TEST(DrawWorld, WithoutASelectionEveryBallIsBlack) {
  const Drawing drawing({ballAt(50, 50, 10, 1, 0), ballAt(200, 50, 10, 1, 1)});
  EXPECT_EQ(drawing.at(50, 50), black);
  EXPECT_EQ(drawing.at(200, 50), black);
}

TEST(DrawWorld, BallsAreClippedAtTheEdges) {
  // The third ball's y of 3e9 is beyond the int32_t maximum of about 2.1e9. The fourth reaches
  // down to row -5 + 8 = 3.
  const Drawing drawing(
      {ballAt(2, 3, 10, 1, 0), ballAt(1158, 658, 10, 1, 1), ballAt(-1e9f, 3e9f, 10, 1, 2), ballAt(600, -5, 8, 1, 3)});
  EXPECT_EQ(drawing.at(0, 0), black);
  EXPECT_EQ(drawing.at(11, 3), black);
  EXPECT_EQ(drawing.at(13, 3), magenta);
  EXPECT_EQ(drawing.at(1159, 659), black);
  EXPECT_EQ(drawing.at(600, 0), black);  // only the lower part of a ball above the top edge
  EXPECT_EQ(drawing.at(600, 3), black);
  EXPECT_EQ(drawing.at(600, 4), magenta);
  std::size_t blackPixels = 0;
  for (const olc::Pixel& pixel : drawing.target.pixels) blackPixels += pixel.n() == black ? 1 : 0;
  // A whole disc of radius 10 has 317 pixels, so the limit of 1280 catches streaks or fills across
  // the screen.
  EXPECT_LT(blackPixels, 4u * 320u);  // the far-away ball paints nothing
}

TEST(DrawWorld, FrameOfAnEmptyWorldIsMagentaAllOver) {
  BallPhysics app(sim_test::worldWith(configurationB, {}));
  std::vector<std::size_t> notMagenta;
  const olc::rcode result = testing_support::runHeadless(
      app, sim_test::framesWith({{.x = 5, .y = 5, .pull = true}, {}}), [&](std::uint64_t, const olc::Sprite& target) {
        std::size_t count = 0;
        for (const olc::Pixel& pixel : target.pixels) count += pixel.n() == magenta ? 0 : 1;
        notMagenta.push_back(count);
        EXPECT_EQ(target.pixels.size(), 1160u * 660u);
      });
  EXPECT_EQ(result, olc::OK);
  EXPECT_EQ(notMagenta, (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(app.world.workspace().profile.subSteps, 50u);  // every sub-step ran with nothing to do
}

TEST(DrawWorld, FrameShowsTheBallsAfterTheLastSubStep) {
  // A ball launched across the screen: the picture shows where the last sub-step left it.
  BallPhysics app(sim_test::worldWith(configurationB, {ballAt(100, 100, 10, 40, 0, 3000, 0)}));
  std::vector<std::uint32_t> atFinalCentre;
  const olc::rcode result =
      testing_support::runHeadless(app, sim_test::framesWith({{}}), [&](std::uint64_t, const olc::Sprite& target) {
        const Ball& ball = app.world.ballList[0];
        // The ball moves about 2 pixels per sub-step, so a picture one sub-step old would end at
        // centre + 8 and miss this pixel.
        atFinalCentre.push_back(target.GetPixel(static_cast<std::int32_t>(ball.x) + 9, 100).n());
        // Inside the disc at the starting position, but left of the final one.
        atFinalCentre.push_back(target.GetPixel(100 - 9, 100).n());
      });
  EXPECT_EQ(result, olc::OK);
  EXPECT_GT(app.world.ballList[0].x, 120.0f);
  EXPECT_EQ(atFinalCentre, (std::vector<std::uint32_t>{black, magenta}));
}

}  // namespace
