#include "sim/keyboard_step.hpp"

#include "app/ball_physics.hpp"

namespace {

constexpr float heavyBallRadius = 42.0f;     // pixels
constexpr float heavyBallMass = 48000.0f;
constexpr float heavyBallGravity = 11500.0f;
constexpr float normalTimeScale = 0.12f;
constexpr float slowTimeScale = 0.024f;      // one fifth of the normal scale, while SPACE is held

}  // namespace

bool keyboardStep(BallPhysics& app) {
  if (app.GetKey(olc::Key::X).bPressed) {
    Ball ball;
    ball.x = app.configuration.spawnX();
    ball.y = app.configuration.spawnY();
    ball.radius = heavyBallRadius;
    ball.mass = heavyBallMass;
    ball.gravity = heavyBallGravity;
    ball.id = static_cast<std::int32_t>(app.ballList.size());
    app.ballList.push_back(ball);
  }
  app.timeScale = app.GetKey(olc::Key::SPACE).bHeld ? slowTimeScale : normalTimeScale;
  return !app.GetKey(olc::Key::ESCAPE).bPressed;
}
