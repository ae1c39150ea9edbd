#include "sim/contact_pass.hpp"

#include "app/ball_physics.hpp"
#include "sim/contact_kernel.hpp"
#include "sim/contact_neighbours.hpp"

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
