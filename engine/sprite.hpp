#pragma once

#include <cstdint>
#include <vector>

#include "engine/pixel.hpp"

namespace olc {

// A rectangle of pixels in row-major order: the engine's draw target.
struct Sprite {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Pixel> pixels;

  Sprite() = default;
  Sprite(std::int32_t w, std::int32_t h);

  Pixel GetPixel(std::int32_t x, std::int32_t y) const;    // transparent black outside
  bool SetPixel(std::int32_t x, std::int32_t y, Pixel p);  // false outside, nothing written
};

// Drawing writes pixels unchanged, alpha included: there is no blending.
void clearSprite(Sprite& target, Pixel p);
// Fills every pixel (px, py) of the target with (px - x)^2 + (py - y)^2 <= radius^2;
// a negative radius draws nothing, pixels outside the target are left out.
void fillCircle(Sprite& target, std::int32_t x, std::int32_t y, std::int32_t radius, Pixel p);

}  // namespace olc
