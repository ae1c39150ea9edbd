#include "sim/contact_pass.hpp"

#include "sim/contact_kernel.hpp"
#include "sim/contact_neighbours.hpp"
#include "sim/world_workspace.hpp"

void contactPassBrute(std::span<Ball> balls, std::vector<CollisionPair>& pairList) {
  for (Ball& p : balls) {
    // Each two balls meet twice, as (p, q) and (q, p); the second test sees centres the first may
    // have moved.
    for (Ball& q : balls) testAndSeparate(p, q, pairList);
  }
}

void contactPass(World& world, std::vector<CollisionPair>& pairList) {
  SubStepScratch& scratch = world.workspace().scratch;
  scratch.dependencies.begin(world.ballList.size());
  switch (world.contactMethod) {
    case ContactMethod::brute: contactPassBrute(world.ballList, pairList); return;
    case ContactMethod::fast:
      contactPassFast(world.ballList, pairList, world.contactLists, scratch.contactGrid,
                      static_cast<float>(world.configuration.screenWidth),
                      static_cast<float>(world.configuration.screenHeight), &scratch.dependencies);
      return;
  }
}
