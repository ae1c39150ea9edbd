#include "sim/response_pass.hpp"

#include <cmath>

namespace {

constexpr float responseFactor = 0.96f;  // scales every velocity change: balls part at 92 % of their approach speed

}  // namespace

void resolvePair(const std::vector<CollisionPair>& pairList, std::size_t index) {
  Ball& b1 = *pairList[index].first;
  Ball& b2 = *pairList[index].second;
  const float offsetX = b1.x - b2.x;
  const float offsetY = b1.y - b2.y;
  const float d = std::sqrt(offsetX * offsetX + offsetY * offsetY);
  // Without a distance there is no normal to exchange momentum along (coincident centres, or a
  // centre pushed to infinity); the velocities are kept rather than turned into non-numbers.
  if (!(d > 0.0f) || std::isinf(d)) return;
  const float nx = (b2.x - b1.x) / d;
  const float ny = (b2.y - b1.y) / d;
  const float approach = ((b1.vy - b2.vy) * ny) + ((b1.vx - b2.vx) * nx);
  const float k = (approach + approach) / (b1.mass + b2.mass);
  // Each ball's change is weighted by the other's mass; the four writes happen in this order.
  b1.vx = b1.vx - ((k * b2.mass) * nx) * responseFactor;
  b1.vy = b1.vy - ((k * b2.mass) * ny) * responseFactor;
  b2.vx = b2.vx + ((k * b1.mass) * nx) * responseFactor;
  b2.vy = b2.vy + ((k * b1.mass) * ny) * responseFactor;
}
