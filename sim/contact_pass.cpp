#include "sim/contact_pass.hpp"

#include "app/ball_physics.hpp"
#include "sim/contact_neighbours.hpp"

void separatePair(Ball& p, Ball& q, float dx, float dy) {
  separateCentres(p.x, p.y, p.radius, q.x, q.y, q.radius, dx, dy);
}

void contactPassBrute(std::span<Ball> balls, std::vector<CollisionPair>& pairList) {
  for (Ball& p : balls) {
    for (Ball& q : balls) testAndSeparate(p, q, pairList);
  }
}

void contactPass(BallPhysics& app, std::vector<CollisionPair>& pairList) {
  app.scratch.dependencies.begin(app.ballList.size());
  switch (app.contactMethod) {
    case ContactMethod::brute:
      contactPassBrute(app.ballList, pairList);
      return;
    case ContactMethod::fast:
      contactPassFast(app.ballList, pairList, app.scratch.contacts,
                      static_cast<float>(app.configuration.screenWidth),
                      static_cast<float>(app.configuration.screenHeight), &app.scratch.dependencies);
      return;
  }
}
