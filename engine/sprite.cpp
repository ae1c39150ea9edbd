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

}  // namespace

void fillCircle(Sprite& target, std::int32_t x, std::int32_t y, std::int32_t radius, Pixel p) {
  if (radius < 0) return;
  const std::int64_t r = radius;
  const std::int64_t top = std::max<std::int64_t>(static_cast<std::int64_t>(y) - r, 0);
  const std::int64_t bottom = std::min<std::int64_t>(static_cast<std::int64_t>(y) + r, target.height - 1);
  for (std::int64_t row = top; row <= bottom; ++row) {
    const std::int64_t dy = row - y;
    const std::int64_t half = integerSquareRoot(r * r - dy * dy);
    const std::int64_t left = std::max<std::int64_t>(static_cast<std::int64_t>(x) - half, 0);
    const std::int64_t right = std::min<std::int64_t>(static_cast<std::int64_t>(x) + half, target.width - 1);
    if (left > right) continue;
    auto rowStart = target.pixels.begin() + static_cast<std::ptrdiff_t>(row * target.width);
    std::fill(rowStart + static_cast<std::ptrdiff_t>(left), rowStart + static_cast<std::ptrdiff_t>(right + 1), p);
  }
}

}  // namespace olc
