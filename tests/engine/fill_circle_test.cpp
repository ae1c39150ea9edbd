// fillCircle against its definition: every pixel (px, py) of the target with
// (px - x)^2 + (py - y)^2 <= radius^2 is set, no other pixel is touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sprite.hpp"

namespace {

// Draws discs with fillCircle and compares the whole target with the disc's equation, worked out
// pixel by pixel. The test feeds a list of circles to a helper that draws on a fresh sprite and
// returns a description of the first mismatch, so an empty string means the disc is right.
struct Circle {
  std::int32_t x;
  std::int32_t y;
  std::int32_t radius;
};

constexpr std::int32_t width = 61;
constexpr std::int32_t height = 37;

std::string firstWrongPixel(const Circle& circle) {
  olc::Sprite target(width, height);
  // Differs from ink, so a missed pixel and a stray one both show.
  const olc::Pixel background(255, 0, 255, 255);
  const olc::Pixel ink(0, 0, 0, 255);
  olc::clearSprite(target, background);
  olc::fillCircle(target, circle.x, circle.y, circle.radius, ink);
  for (std::int32_t py = 0; py < height; ++py) {
    for (std::int32_t px = 0; px < width; ++px) {
      // Unsigned: for the extreme centres the sum of the squares passes 2^63.
      const auto dx = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(px) - circle.x));
      const auto dy = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(py) - circle.y));
      const auto r = static_cast<std::uint64_t>(circle.radius);
      // The sign is tested before the square counts: radius -1 converts to 2^64 - 1, whose square
      // wraps to 1 and would accept the centre and its four neighbours.
      const bool inside = circle.radius >= 0 && dx * dx + dy * dy <= r * r;
      if (target.GetPixel(px, py) != (inside ? ink : background)) {
        return "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")";
      }
    }
  }
  return "";
}

TEST(FillCircle, SetsExactlyThePixelsOfTheDisc) {
  std::vector<Circle> circles = {
      {30, 18, 0},      {30, 18, 1},         {30, 18, 2},
      {30, 18, 7},      {30, 18, 17},        {30, 18, 18},
      {30, 18, 40},     {0, 0, 5},           {60, 36, 5},
      {-3, 10, 5},      {64, 10, 5},         {10, -4, 6},
      {10, 40, 6},      {-20, -20, 5},       {100, 100, 150},
      {30, 18, 1500},   {-5000, 18, 5010},   {30, 18, -1},
      {30, 5000, 4985}, {2147483647, 18, 3}, {-2147483647, -2147483647, 2147483647},
  };
  // The remainders keep each centre on the target while the radius grows: r = 10 gives centre (9,
  // 13).
  for (std::int32_t r = 0; r <= 45; ++r) circles.push_back({(r * 7) % width, (r * 5) % height, r});
  for (const Circle& circle : circles) {
    EXPECT_EQ(firstWrongPixel(circle), "")
        << "centre (" << circle.x << ", " << circle.y << "), radius " << circle.radius;
  }
}

}  // namespace
