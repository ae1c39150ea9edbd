#include "sim/integration_pass.hpp"

#include "sim/mouse_step.hpp"

namespace {

constexpr float dragFactor = 0.62f;       // horizontal acceleration is -0.62 * vx / mass
constexpr float wallFactor = -0.62f;      // velocity component across a wall that was reached
constexpr float restThreshold = 0.0025f;  // squared speed below which a ball is stopped
constexpr float speedCap = 100000.0f;     // bound of each velocity component, positive side only

}  // namespace

void moveBall(Ball& ball, float elapsed, float timeScale, const BuildConfiguration& configuration) {
  const auto right = static_cast<float>(configuration.screenWidth);
  const auto floor = static_cast<float>(configuration.screenHeight);
  const auto subSteps = static_cast<float>(configuration.subStepCount);

  // Drag uses the velocity the ball entered the sub-step with; each increment is formed as
  // ((rate * elapsed) * timeScale) / subSteps, an order the results depend on.
  ball.ax = (-ball.vx * dragFactor) / ball.mass;
  ball.ay = ball.gravity;
  ball.vx = ball.vx + ((ball.ax * elapsed) * timeScale) / subSteps;
  ball.vy = ball.vy + ((ball.ay * elapsed) * timeScale) / subSteps;
  ball.x = ball.x + ((ball.vx * elapsed) * timeScale) / subSteps;
  ball.y = ball.y + ((ball.vy * elapsed) * timeScale) / subSteps;

  // Strict on the left and the ceiling, inclusive on the right and the floor; a wider-than-screen
  // ball may meet both side walls in one sub-step and ends against the right one.
  if (ball.x - ball.radius < 0.0f) {
    ball.x = ball.radius;
    ball.vx = ball.vx * wallFactor;
  }
  if (ball.radius + ball.x >= right) {
    ball.x = right - ball.radius;
    ball.vx = ball.vx * wallFactor;
  }
  if (ball.y - ball.radius < 0.0f) {
    ball.y = ball.radius;
    ball.vy = ball.vy * wallFactor;
  }
  if (ball.radius + ball.y >= floor) {
    ball.y = floor - ball.radius;
    ball.vy = ball.vy * wallFactor;
  }

  if (ball.vx * ball.vx + ball.vy * ball.vy < restThreshold) {
    ball.vx = 0.0f;
    ball.vy = 0.0f;
  } else {
    if (ball.vx > speedCap) ball.vx = speedCap;
    if (ball.vy > speedCap) ball.vy = speedCap;
  }
}

void integrationPass(World& world, const FrameInput& input, float elapsed) {
  const float timeScale = world.timeScale;
  for (Ball& ball : world.ballList) moveBall(ball, elapsed, timeScale, world.configuration);
  mouseStep(world, input);
}
