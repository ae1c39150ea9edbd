#pragma once

#include <cstdint>

namespace olc {

// One pixel of the draw target. As a 32-bit number red is the lowest byte and alpha the highest,
// so opaque black is 0xFF000000.
struct Pixel {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;

  constexpr Pixel() = default;
  constexpr Pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}

  constexpr std::uint32_t n() const {
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(a) << 24);
  }
  constexpr bool operator==(const Pixel&) const = default;
};

}  // namespace olc
