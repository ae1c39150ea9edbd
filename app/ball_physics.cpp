#include "app/ball_physics.hpp"

#include "scene/starting_field.hpp"
#include "sim/frame_update.hpp"

BallPhysics::BallPhysics(const BuildConfiguration& buildConfiguration) : configuration(buildConfiguration) {
  sAppName = "Zuvoz!";
}

BallPhysics::~BallPhysics() = default;

bool BallPhysics::OnUserCreate() {
  appendStartingField(ballList, configuration);
  return true;
}

bool BallPhysics::OnUserUpdate(float elapsed) { return frameUpdate(*this, elapsed); }
