#include "sim/world_hash.hpp"

#include "sim/bit_pieces.hpp"

namespace {

struct Fnv1a {
  std::uint64_t value = 14695981039346656037ull;
  void add(std::uint32_t word) {
    for (int byte = 0; byte < 4; ++byte) {
      value ^= (word >> (8 * byte)) & 0xFFu;
      value *= 1099511628211ull;
    }
  }
  void add(float f) { add(bitCast<std::uint32_t>(f)); }
};

// Read through volatile objects, so that the compiler cannot work the sum out while it builds.
volatile float probeFactor = 1.000244140625f;  // 1 + 2^-12
volatile float probeAddend = -1.00048828125f;  // -(1 + 2^-11)

}  // namespace

std::uint64_t hashWorld(const World& world) {
  Fnv1a hash;
  hash.add(static_cast<std::uint32_t>(world.ballList.size()));
  for (const Ball& ball : world.ballList) {
    for (float field : {ball.x, ball.y, ball.vx, ball.vy, ball.ax, ball.ay, ball.radius, ball.mass, ball.gravity}) {
      hash.add(field);
    }
    hash.add(static_cast<std::uint32_t>(ball.id));
  }
  hash.add(world.selectedBall ? static_cast<std::uint32_t>(*world.selectedBall) : 0xFFFFFFFFu);
  hash.add(world.timeScale);
  return hash.value;
}

bool multiplyAddIsFused() {
  const float a = probeFactor;
  const float b = probeFactor;
  const float c = probeAddend;
  // a * b is 1 + 2^-11 + 2^-24, which rounds (to even) to 1 + 2^-11, and adding c then gives 0.
  // Fused, the 2^-24 survives.
  return a * b + c != 0.0f;
}
