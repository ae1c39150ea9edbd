#include "scene/starting_field.hpp"

#include <cmath>
#include <cstdint>

namespace {

constexpr float massPerRadius = 40.0f;      // mass per pixel of radius
constexpr float startingGravity = 7000.0f;  // pixels per unit of simulated time squared
constexpr double vxModulus = 2.0;
constexpr double vyModulus = 6.0;
// The single-precision value nearest to 6.2, used as a double: changing it moves every radius.
constexpr double phaseDivisor = 6.19999980926513671875;

// y*y - x*x*x - x*y with 32-bit two's-complement wrap, done in unsigned arithmetic where
// overflow is defined; only configuration C's rightmost columns actually wrap.
std::int32_t radiusPhase(std::int32_t x, std::int32_t y) {
  const auto ux = static_cast<std::uint32_t>(x);
  const auto uy = static_cast<std::uint32_t>(y);
  const std::uint32_t k = uy * uy - (ux * ux) * ux - ux * uy;
  return static_cast<std::int32_t>(k);
}

Ball makeBall(std::int32_t x, std::int32_t y, std::int32_t id, const BuildConfiguration& configuration) {
  const auto velocityFactor = static_cast<double>(configuration.velocityFactor);
  const std::int32_t q = (x * x) / y;

  Ball ball;
  ball.x = static_cast<float>(x);
  ball.y = static_cast<float>(y);
  // fmod of a non-positive integer: -1 or a (negative) zero, then scaled.
  ball.vx = static_cast<float>(std::fmod(-static_cast<double>(q), vxModulus) * velocityFactor - 1.0);
  ball.vy = static_cast<float>(std::fmod(-static_cast<double>(x), vyModulus) * velocityFactor);
  ball.ax = 0.0f;
  ball.ay = 0.0f;
  const double s = std::sin(std::fmod(static_cast<double>(radiusPhase(x, y)), phaseDivisor));
  const auto radiusBase = static_cast<double>(configuration.radiusBase);
  ball.radius = static_cast<float>(s * configuration.radiusAmplitude() + radiusBase);
  ball.mass = ball.radius * massPerRadius;
  ball.gravity = startingGravity;
  ball.id = id;
  return ball;
}

}  // namespace

void appendStartingField(std::vector<Ball>& ballList, const BuildConfiguration& configuration) {
  const std::int32_t step = configuration.gridStep();
  for (std::int32_t x = configuration.gridStart(); x < configuration.columnLimit(); x += step) {
    for (std::int32_t y = configuration.gridStart(); y < configuration.rowLimit(); y += step) {
      ballList.push_back(makeBall(x, y, static_cast<std::int32_t>(ballList.size()), configuration));
    }
  }
}
