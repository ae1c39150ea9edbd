#include "engine/sprite.hpp"

#include <algorithm>
#include <cmath>

namespace olc {

Sprite::Sprite(std::int32_t w, std::int32_t h)
    : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

Pixel Sprite::GetPixel(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Pixel(0, 0, 0, 0);
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

bool Sprite::SetPixel(std::int32_t x, std::int32_t y, Pixel p) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = p;
  return true;
}

void clearSprite(Sprite& target, Pixel p) { std::fill(target.pixels.begin(), target.pixels.end(), p); }

namespace {

// Largest w >= 0 with w * w <= value, exactly (the double root may be off by one).
std::int64_t integerSquareRoot(std::int64_t value) {
  auto w = static_cast<std::int64_t>(std::sqrt(static_cast<double>(value)));
  while (w * w > value) --w;
  while ((w + 1) * (w + 1) <= value) ++w;
  return w;
}

// Radii up to this are drawn row by row from the centre outwards, each row's half-width found
// from the previous one's by counting down; larger ones take an exact root per visible row, so
// that the work stays bounded by the target's height whatever the radius.
constexpr std::int64_t incrementalRadiusLimit = 1024;

void fillRow(Sprite& target, std::int64_t row, std::int64_t left, std::int64_t right, Pixel p) {
  if (row < 0 || row >= target.height) return;
  left = std::max<std::int64_t>(left, 0);
  right = std::min<std::int64_t>(right, target.width - 1);
  if (left > right) return;
  Pixel* rowStart = target.pixels.data() + row * target.width;
  std::fill(rowStart + left, rowStart + right + 1, p);
}

}  // namespace

void fillCircle(Sprite& target, std::int32_t x, std::int32_t y, std::int32_t radius, Pixel p) {
  if (radius < 0) return;
  const std::int64_t r = radius;
  if (r <= incrementalRadiusLimit) {
    // The half-width of row dy is the largest w with w * w + dy * dy <= r * r; it only shrinks
    // as |dy| grows.
    std::int64_t half = r;
    for (std::int64_t dy = 0; dy <= r; ++dy) {
      const std::int64_t below = static_cast<std::int64_t>(y) + dy;
      const std::int64_t above = static_cast<std::int64_t>(y) - dy;
      if (below >= target.height && above < 0) break;  // every further row is outside too
      while (half * half + dy * dy > r * r) --half;
      fillRow(target, below, static_cast<std::int64_t>(x) - half, static_cast<std::int64_t>(x) + half, p);
      if (dy != 0) fillRow(target, above, static_cast<std::int64_t>(x) - half, static_cast<std::int64_t>(x) + half, p);
    }
    return;
  }
  const std::int64_t top = std::max<std::int64_t>(static_cast<std::int64_t>(y) - r, 0);
  const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + r, target.height - 1);
  for (std::int64_t row = top; row <= bottom; ++row) {
    const std::int64_t dy = row - y;
    const std::int64_t half = integerSquareRoot(r * r - dy * dy);
    fillRow(target, row, static_cast<std::int64_t>(x) - half, static_cast<std::int64_t>(x) + half, p);
  }
}

}  // namespace olc
