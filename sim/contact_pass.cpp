/*
 * Runs one contact pass over the world's balls, by the reference loop or on the neighbour lists.
 */
#include "sim/contact_pass.hpp"

#include "sim/contact_kernel.hpp"
#include "sim/contact_neighbours.hpp"

void contactPassBrute(std::span<Ball> balls, std::vector<CollisionPair>& pairList) {
  for (Ball& p : balls) {
    // Each two balls meet twice, as (p, q) and (q, p); the second test sees centres the first may
    // have moved.
    for (Ball& q : balls) testAndSeparate(p, q, pairList);
  }
}

void contactPass(World& world, std::vector<CollisionPair>& pairList) {
  world.scratch.dependencies.begin(world.ballList.size());
  switch (world.contactMethod) {
    case ContactMethod::brute: contactPassBrute(world.ballList, pairList); return;
    case ContactMethod::fast:
      contactPassFast(world.ballList, pairList, world.scratch.contacts,
                      static_cast<float>(world.configuration.screenWidth),
                      static_cast<float>(world.configuration.screenHeight), &world.scratch.dependencies);
      return;
  }
}
