#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sim/ball.hpp"
#include "sim/bit_pieces.hpp"

namespace sim_test {

// A ball with only what a test sets; the rest stays zero.
inline Ball ballAt(float x, float y, float radius, float mass, std::int32_t id, float vx = 0.0f, float vy = 0.0f,
                   float gravity = 0.0f) {
  Ball ball;
  ball.x = x;
  ball.y = y;
  ball.vx = vx;
  ball.vy = vy;
  ball.radius = radius;
  ball.mass = mass;
  ball.gravity = gravity;
  ball.id = id;
  return ball;
}

inline std::uint32_t bitsOf(float value) { return bitCast<std::uint32_t>(value); }

inline bool anyNonNumber(const Ball& ball) {
  for (float field : {ball.x, ball.y, ball.vx, ball.vy, ball.ax, ball.ay}) {
    if (std::isnan(field)) return true;
  }
  return false;
}

// Floating-point exceptions raised by `work`: a division by zero or an invalid operation
// (0 / 0, inf - inf) shows here even when the result is later overwritten.
template <class Work>
int floatingPointTrapsOf(Work&& work) {
  std::feclearexcept(FE_ALL_EXCEPT);
  work();
  return std::fetestexcept(FE_DIVBYZERO | FE_INVALID);
}

}  // namespace sim_test
