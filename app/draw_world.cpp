#include "app/draw_world.hpp"

#include "sim/truncate.hpp"

namespace {

constexpr olc::Pixel backgroundColour(255, 0, 255, 255);
constexpr olc::Pixel ballColour(0, 0, 0, 255);
// Not opaque: written into the draw target as it is, with no blending.
constexpr olc::Pixel selectedColour(22, 36, 46, 230);

}  // namespace

void drawWorld(const World& world, olc::Sprite& target) {
  olc::clearSprite(target, backgroundColour);
  for (const Ball& ball : world.ballList) {
    const bool selected = world.selectedBall && *world.selectedBall == ball.id;
    std::int32_t radius = truncateToInt(ball.radius);
    if (radius < 1) radius = 1;
    olc::fillCircle(target, truncateToInt(ball.x), truncateToInt(ball.y), radius,
                    selected ? selectedColour : ballColour);
  }
}
