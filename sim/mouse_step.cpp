#include "sim/mouse_step.hpp"

#include <cstddef>

#include "app/ball_physics.hpp"
#include "sim/truncate.hpp"

namespace {

constexpr float pullGain = 0.28f;               // velocity added per pixel of pointer offset, per sub-step
constexpr float horizontalPullDivisor = 1.4f;   // makes the horizontal pull weaker: 0.2 per pixel
constexpr float flickFactor = 4.0f;             // launch velocity per pixel of pointer offset

constexpr std::uint32_t leftButton = 0;
constexpr std::uint32_t rightButton = 1;

}  // namespace

void mouseStep(BallPhysics& app) {
  const olc::HWButton left = app.GetMouse(leftButton);
  const olc::HWButton right = app.GetMouse(rightButton);
  const std::int32_t pointerX = app.GetMouseX();
  const std::int32_t pointerY = app.GetMouseY();
  const auto mx = static_cast<float>(pointerX);
  const auto my = static_cast<float>(pointerY);

  if (left.bPressed || right.bPressed) {
    app.selectedBall.reset();
    for (std::size_t i = 0; i < app.ballList.size(); ++i) {
      const Ball& ball = app.ballList[i];
      const float dx = ball.x - mx;
      const float dy = ball.y - my;
      // Strict: a pointer exactly on the rim does not pick the ball.
      if (ball.radius * ball.radius > dx * dx + dy * dy) {
        app.selectedBall = static_cast<std::int32_t>(i);
        break;
      }
    }
  }

  if (left.bHeld && app.selectedBall) {
    Ball& ball = app.ballList[static_cast<std::size_t>(*app.selectedBall)];
    ball.vx = ball.vx + ((mx - ball.x) * pullGain) / horizontalPullDivisor;
    ball.vy = ball.vy + (my - ball.y) * pullGain;
  }

  if (left.bReleased) app.selectedBall.reset();

  if (right.bReleased) {
    if (app.selectedBall) {
      Ball& ball = app.ballList[static_cast<std::size_t>(*app.selectedBall)];
      // The offset is taken in whole pixels, between the pointer and the truncated centre.
      ball.vx = static_cast<float>(pointerX - truncateToInt(ball.x)) * flickFactor;
      ball.vy = static_cast<float>(pointerY - truncateToInt(ball.y)) * flickFactor;
    }
    app.selectedBall.reset();
  }
}
