#include "sim/contact_pass.hpp"

#include <cmath>

#include "app/ball_physics.hpp"
#include "sim/contact_neighbours.hpp"

namespace {

constexpr float separationShare = 0.5f;  // each ball of a pair moves by about half the overlap

}  // namespace

void separatePair(Ball& p, Ball& q, float dx, float dy) {
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float o = ((distance - p.radius) - q.radius) * separationShare;
  if (distance == 0.0f) {
    // Coincident centres give no direction to push along. Push them apart along x instead,
    // p to the right and q to the left by half the overlap each, so that they end touching: exactly
    // for whole numbers such as two balls dropped with X, otherwise to the rounding of the new
    // centres, where a pair left a hair inside is met again by the reverse test. Nothing divides
    // by zero, and balls dropped on one spot do not stay fused.
    p.x = p.x - o;
    q.x = q.x + o;
    return;
  }
  // q is measured from p's new centre but still divided by the old distance: it moves a little
  // more than half the overlap. Later tests see both moved centres.
  p.x = p.x - (dx * o) / distance;
  p.y = p.y - (dy * o) / distance;
  q.x = q.x + ((p.x - q.x) * o) / distance;
  q.y = q.y + ((p.y - q.y) * o) / distance;
}

void contactPassBrute(std::span<Ball> balls, std::vector<CollisionPair>& pairList) {
  for (Ball& p : balls) {
    for (Ball& q : balls) testAndSeparate(p, q, pairList);
  }
}

void contactPass(BallPhysics& app, std::vector<CollisionPair>& pairList) {
  switch (app.contactMethod) {
    case ContactMethod::brute:
      contactPassBrute(app.ballList, pairList);
      return;
    case ContactMethod::fast:
      contactPassFast(app.ballList, pairList, app.scratch.contacts,
                      static_cast<float>(app.configuration.screenWidth),
                      static_cast<float>(app.configuration.screenHeight));
      return;
  }
}
