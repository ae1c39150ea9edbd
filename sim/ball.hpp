#pragma once

#include <cstdint>

// The simulation's results are defined to the bit by single-precision operations in the order
// the source writes them; fast-math would let the compiler change both.
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "the simulation must not be compiled with fast-math"
#endif

// One simulated ball: a plain record, stored by value in creation order.
struct Ball {
  float x = 0.0f;  // centre, pixels of the screen image
  float y = 0.0f;
  float vx = 0.0f;  // pixels per unit of simulated time
  float vy = 0.0f;
  float ax = 0.0f;       // the drag of the current sub-step
  float ay = 0.0f;       // the gravity of the current sub-step
  float radius = 0.0f;   // pixels, positive
  float mass = 0.0f;     // positive
  float gravity = 0.0f;  // the ball's own downward acceleration
  std::int32_t id = 0;   // its index in the ball list, which only ever grows at the end
};

// Two balls found touching in one sub-step; valid only during that sub-step, while the ball
// list cannot change size.
struct CollisionPair {
  Ball* first = nullptr;   // the ball of the contact pass's outer scan
  Ball* second = nullptr;  // the ball of its inner scan; never the same ball as `first`
};
