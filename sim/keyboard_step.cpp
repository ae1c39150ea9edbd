#include "sim/keyboard_step.hpp"

namespace {

constexpr float normalTimeScale = 0.12f;
constexpr float slowTimeScale = 0.024f;  // one fifth of the normal scale, while slowMotion is held

}  // namespace

Ball heavyBall(const BuildConfiguration& configuration, std::int32_t id) {
  Ball ball;
  ball.x = configuration.spawnX();
  ball.y = configuration.spawnY();
  ball.radius = heavyBallRadius;
  ball.mass = heavyBallMass;
  ball.gravity = heavyBallGravity;
  ball.id = id;
  return ball;
}

bool keyboardStep(World& world, const FrameInput& input) {
  if (input.dropHeavyBall.pressed) {
    world.ballList.push_back(heavyBall(world.configuration, static_cast<std::int32_t>(world.ballList.size())));
  }
  world.timeScale = input.slowMotion.held ? slowTimeScale : normalTimeScale;
  return !input.quit.pressed;
}
