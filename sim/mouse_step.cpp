#include "sim/mouse_step.hpp"

#include <cstddef>

#include "sim/truncate.hpp"

namespace {

constexpr float pullGain = 0.28f;              // velocity added per pixel of pointer offset, per sub-step
constexpr float horizontalPullDivisor = 1.4f;  // makes the horizontal pull weaker: 0.2 per pixel
constexpr float flickFactor = 4.0f;            // launch velocity per pixel of pointer offset

}  // namespace

void mouseStep(World& world, const FrameInput& input) {
  const ButtonState pull = input.pull;
  const ButtonState flick = input.flick;
  const std::int32_t pointerX = input.mouseX;
  const std::int32_t pointerY = input.mouseY;
  const auto mx = static_cast<float>(pointerX);
  const auto my = static_cast<float>(pointerY);

  if (pull.pressed || flick.pressed) {
    world.selectedBall.reset();
    for (std::size_t i = 0; i < world.ballList.size(); ++i) {
      const Ball& ball = world.ballList[i];
      const float dx = ball.x - mx;
      const float dy = ball.y - my;
      // Strict: a pointer exactly on the rim does not pick the ball.
      if (ball.radius * ball.radius > dx * dx + dy * dy) {
        world.selectedBall = static_cast<std::int32_t>(i);
        break;
      }
    }
  }

  if (pull.held && world.selectedBall) {
    Ball& ball = world.ballList[static_cast<std::size_t>(*world.selectedBall)];
    ball.vx = ball.vx + ((mx - ball.x) * pullGain) / horizontalPullDivisor;
    ball.vy = ball.vy + (my - ball.y) * pullGain;
  }

  if (pull.released) world.selectedBall.reset();

  if (flick.released) {
    if (world.selectedBall) {
      Ball& ball = world.ballList[static_cast<std::size_t>(*world.selectedBall)];
      // The offset is taken in whole pixels, between the pointer and the truncated centre.
      ball.vx = static_cast<float>(pointerX - truncateToInt(ball.x)) * flickFactor;
      ball.vy = static_cast<float>(pointerY - truncateToInt(ball.y)) * flickFactor;
    }
    world.selectedBall.reset();
  }
}
