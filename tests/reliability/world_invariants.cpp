#include "tests/reliability/world_invariants.hpp"

#include <cmath>
#include <limits>
#include <sstream>

#include "scene/starting_field.hpp"
#include "sim/integration_pass.hpp"
#include "sim/keyboard_step.hpp"

namespace reliability {
namespace {

constexpr float normalTimeScale = 0.12f;
constexpr float slowTimeScale = 0.024f;

std::string describe(const Ball& ball) {
  std::ostringstream text;
  // Nine significant digits tell any two floats apart, so a value that is off by one rounding step
  // still shows in the message.
  text.precision(9);
  text << "ball " << ball.id << " {x " << ball.x << ", y " << ball.y << ", vx " << ball.vx << ", vy " << ball.vy
       << ", ax " << ball.ax << ", ay " << ball.ay << ", radius " << ball.radius << ", mass " << ball.mass
       << ", gravity " << ball.gravity << "}";
  return text.str();
}

bool allFinite(const Ball& ball) {
  for (float value : {ball.x, ball.y, ball.vx, ball.vy, ball.ax, ball.ay, ball.radius, ball.mass, ball.gravity}) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// After the walls of the motion step a centre lies at least a radius from the left wall and the
// ceiling, and at most a radius from the right wall and the floor, up to the rounding of
// `wall - radius`, which may land on the float just past the wall.
bool insideAlongAxis(float centre, float radius, float wall) {
  // No centre can keep its distance from both walls here, so the one nearest the far wall is
  // expected. With radius 700 and a wall at 1160 that is 460; with a wall at 660 it is -40,
  // outside the screen.
  if (radius + radius >= wall) return centre == wall - radius;  // wider than the screen
  return centre - radius >= 0.0f && radius + centre <= std::nextafter(wall, std::numeric_limits<float>::infinity());
}

}  // namespace

CreatedBalls createdBalls(const BuildConfiguration& configuration) {
  CreatedBalls created;
  appendStartingField(created.startingField, configuration);
  return created;
}

std::optional<std::string> findViolation(const BallPhysics& app, const CreatedBalls& created,
                                         const FrameExpectation& expectation) {
  const std::vector<Ball>& balls = app.world.ballList;
  if (balls.size() != expectation.ballCount) {
    return "there are " + std::to_string(balls.size()) + " balls, expected " + std::to_string(expectation.ballCount);
  }
  if (app.world.selectedBall &&
      (*app.world.selectedBall < 0 || static_cast<std::size_t>(*app.world.selectedBall) >= balls.size())) {
    return "selectedBall is " + std::to_string(*app.world.selectedBall) + " with " + std::to_string(balls.size()) +
           " balls";
  }
  const float expectedScale = expectation.slowMotionHeld ? slowTimeScale : normalTimeScale;
  if (app.world.timeScale != expectedScale) {
    std::ostringstream text;
    text.precision(9);
    text << "timeScale is " << app.world.timeScale << ", expected " << expectedScale;
    return text.str();
  }

  const BuildConfiguration& configuration = app.world.configuration;
  const auto right = static_cast<float>(configuration.screenWidth);
  const auto floor = static_cast<float>(configuration.screenHeight);
  for (std::size_t i = 0; i < balls.size(); ++i) {
    const Ball& ball = balls[i];
    if (static_cast<std::size_t>(ball.id) != i || ball.id < 0) {
      return "the ball at index " + std::to_string(i) + " has id " + std::to_string(ball.id);
    }
    if (!allFinite(ball)) return "a value is not a finite number: " + describe(ball);
    const bool fromField = i < created.startingField.size();
    const float radius = fromField ? created.startingField[i].radius : heavyBallRadius;
    const float mass = fromField ? created.startingField[i].mass : heavyBallMass;
    const float gravity = fromField ? created.startingField[i].gravity : heavyBallGravity;
    if (ball.radius != radius || ball.mass != mass || ball.gravity != gravity) {
      return "radius, mass or gravity changed after creation: " + describe(ball);
    }

    Ball moved = ball;
    moveBall(moved, expectation.nextElapsed, app.world.timeScale, configuration);
    if (!allFinite(moved))
      return "the motion step gives a non-finite value: " + describe(ball) + " -> " + describe(moved);
    if (!insideAlongAxis(moved.x, moved.radius, right) || !insideAlongAxis(moved.y, moved.radius, floor)) {
      return "the motion step leaves a ball outside the walls: " + describe(ball) + " -> " + describe(moved);
    }
  }
  return std::nullopt;
}

}  // namespace reliability
