#pragma once

#include <span>
#include <vector>

#include "app/world.hpp"

class BallPhysics;

// Finds every touching pair, appends it to the pair list and pushes the two balls apart,
// with the method the application has chosen.
void contactPass(BallPhysics& app, std::vector<CollisionPair>& pairList);

// The plain double loop over all ordered pairs: the reference behaviour.
void contactPassBrute(std::span<Ball> balls, std::vector<CollisionPair>& pairList);

// The separation of one pair found in contact, with dx, dy the offset of p from q.
void separatePair(Ball& p, Ball& q, float dx, float dy);

// One test of the double loop on the centres as they are now: a pair that touches or overlaps is
// recorded and pushed apart at once. Every method makes its tests through this one function, so
// that they share each floating-point operation.
inline bool testAndSeparate(Ball& p, Ball& q, std::vector<CollisionPair>& pairList) {
  if (q.id == p.id) return false;  // by id, not by address: this keeps a ball from meeting itself
  const float dx = p.x - q.x;
  const float dy = p.y - q.y;
  const float reach = p.radius + q.radius;
  if (!(reach * reach >= dx * dx + dy * dy)) return false;  // touching counts
  pairList.push_back(CollisionPair{&p, &q});
  separatePair(p, q, dx, dy);
  return true;
}
