#pragma once

#include <cmath>
#include <vector>

#include "sim/ball.hpp"

// The contact test and the separation of one pair: every way of finding the pairs goes through
// these, so that they share each floating-point operation and give the same bits.

// The contact test on the offset of the two centres and the sum of their radii: touching counts.
inline bool centresTouch(float dx, float dy, float reach) { return reach * reach >= dx * dx + dy * dy; }

// The separation of a pair found in contact, on bare centres, with dx, dy the offset of p from q.
inline void separateCentres(float& px, float& py, float pRadius, float& qx, float& qy, float qRadius, float dx,
                            float dy) {
  constexpr float separationShare = 0.5f;  // each ball of a pair moves by about half the overlap
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float o = ((distance - pRadius) - qRadius) * separationShare;
  if (distance == 0.0f) {
    // Coincident centres give no direction to push along. Push them apart along x instead,
    // p to the right and q to the left by half the overlap each, so that they end touching: exactly
    // for whole numbers such as two balls dropped with X, otherwise to the rounding of the new
    // centres, where a pair left a hair inside is met again by the reverse test. Nothing divides
    // by zero, and balls dropped on one spot do not stay fused.
    px = px - o;
    qx = qx + o;
    return;
  }
  // q is measured from p's new centre but still divided by the old distance: it moves a little
  // more than half the overlap. Later tests see both moved centres.
  px = px - (dx * o) / distance;
  py = py - (dy * o) / distance;
  qx = qx + ((px - qx) * o) / distance;
  qy = qy + ((py - qy) * o) / distance;
}

// The same separation on two balls.
inline void separatePair(Ball& p, Ball& q, float dx, float dy) {
  separateCentres(p.x, p.y, p.radius, q.x, q.y, q.radius, dx, dy);
}

// One test of the double loop on the centres as they are now: a pair that touches or overlaps is
// recorded and pushed apart at once.
inline bool testAndSeparate(Ball& p, Ball& q, std::vector<CollisionPair>& pairList) {
  if (q.id == p.id) return false;  // by id, not by address: this keeps a ball from meeting itself
  const float dx = p.x - q.x;
  const float dy = p.y - q.y;
  if (!centresTouch(dx, dy, p.radius + q.radius)) return false;
  pairList.push_back(CollisionPair{&p, &q});
  separatePair(p, q, dx, dy);
  return true;
}
