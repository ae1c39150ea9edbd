#include "sim/draw_world.hpp"

#include "app/ball_physics.hpp"
#include "sim/truncate.hpp"

namespace {

constexpr olc::Pixel backgroundColour(255, 0, 255, 255);
constexpr olc::Pixel ballColour(0, 0, 0, 255);
// Not opaque: written into the draw target as it is, with no blending.
constexpr olc::Pixel selectedColour(22, 36, 46, 230);

}  // namespace

void drawWorld(BallPhysics& app) {
  app.Clear(backgroundColour);
  for (const Ball& ball : app.ballList) {
    const bool selected = app.selectedBall && *app.selectedBall == ball.id;
    std::int32_t radius = truncateToInt(ball.radius);
    if (radius < 1) radius = 1;
    app.FillCircle(truncateToInt(ball.x), truncateToInt(ball.y), radius, selected ? selectedColour : ballColour);
  }
}
