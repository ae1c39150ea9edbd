// Clear and FillCircle: which pixels they write, and that they write the colour unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/pixel_game_engine.hpp"
#include "engine/sprite.hpp"

namespace {

constexpr olc::Pixel magenta{255, 0, 255, 255};
constexpr olc::Pixel selected{22, 36, 46, 230};  // not opaque: must still be written as it is
constexpr olc::Pixel seeThrough{1, 2, 3, 0};

TEST(Pixel, RedIsTheLowestByteAndAlphaTheHighest) {
  EXPECT_EQ(olc::Pixel(0, 0, 0).n(), 0xFF000000u);
  EXPECT_EQ(magenta.n(), 0xFFFF00FFu);
  EXPECT_EQ(selected.n(), 0xE62E2416u);
  EXPECT_EQ(olc::Pixel().n(), 0xFF000000u);  // the default is opaque black
}

TEST(Clear, SetsEveryPixelToTheColourAlphaIncluded) {
  for (const olc::Pixel colour : {magenta, selected, seeThrough}) {
    olc::Sprite target(7, 5);
    olc::fillCircle(target, 3, 2, 1, magenta);  // something there to cover
    olc::clearSprite(target, colour);
    for (std::int32_t y = 0; y < 5; ++y) {
      for (std::int32_t x = 0; x < 7; ++x) EXPECT_EQ(target.GetPixel(x, y), colour) << x << "," << y;
    }
  }
}

// The pixels a disc must cover, stated independently of how FillCircle finds them.
bool insideDisc(std::int64_t px, std::int64_t py, std::int64_t x, std::int64_t y, std::int64_t r) {
  return (px - x) * (px - x) + (py - y) * (py - y) <= r * r;
}

struct DiscCase {
  const char* what;
  std::int32_t x, y, radius;
};

// A 40 x 30 target; discs inside it and across each of its edges and corners.
TEST(FillCircle, FillsExactlyThePixelsInsideTheDiscAndClipsAtEveryEdge) {
  constexpr std::int32_t width = 40;
  constexpr std::int32_t height = 30;
  const DiscCase cases[] = {
      {"inside", 20, 15, 6},
      {"radius 0 is one pixel", 5, 5, 0},
      {"radius 1 is a plus", 5, 5, 1},
      {"across the left edge", 2, 15, 7},
      {"across the right edge", 38, 15, 7},
      {"across the top edge", 20, 1, 7},
      {"across the bottom edge", 20, 28, 7},
      {"centre outside, left", -3, 15, 5},
      {"centre outside, below", 20, 33, 5},
      {"over the top-left corner", 0, 0, 9},
      {"over the bottom-right corner", 39, 29, 9},
      {"larger than the target", 20, 15, 100},
      {"wholly outside", -20, -20, 5},
      {"far outside with a huge radius", -100000, 15, 99990},
  };
  for (const DiscCase& c : cases) {
    SCOPED_TRACE(c.what);
    olc::Sprite target(width, height);
    olc::clearSprite(target, magenta);
    olc::fillCircle(target, c.x, c.y, c.radius, selected);
    std::int32_t wrong = 0;
    for (std::int32_t py = 0; py < height; ++py) {
      for (std::int32_t px = 0; px < width; ++px) {
        const olc::Pixel expected = insideDisc(px, py, c.x, c.y, c.radius) ? selected : magenta;
        if (target.GetPixel(px, py) != expected) {
          ++wrong;
          ADD_FAILURE() << "pixel " << px << "," << py;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(target.pixels.size(), static_cast<std::size_t>(width * height));  // nothing written past it
  }
}

TEST(FillCircle, NegativeRadiusDrawsNothing) {
  olc::Sprite target(10, 10);
  olc::clearSprite(target, magenta);
  olc::fillCircle(target, 5, 5, -1, selected);
  for (const olc::Pixel& p : target.pixels) EXPECT_EQ(p, magenta);
}

TEST(FillCircle, LaterDiscsReplaceEarlierOnesWithoutBlending) {
  olc::Sprite target(20, 20);
  olc::clearSprite(target, magenta);
  olc::fillCircle(target, 10, 10, 5, selected);
  olc::fillCircle(target, 10, 10, 2, seeThrough);
  EXPECT_EQ(target.GetPixel(10, 10), seeThrough);  // alpha 0 is written, not skipped
  EXPECT_EQ(target.GetPixel(10, 14), selected);
  EXPECT_EQ(target.GetPixel(10, 16), magenta);
}

// The engine's own Clear and FillCircle draw into its draw target with the same rules.
class DrawingEngine : public olc::PixelGameEngine {};

TEST(PixelGameEngine, ClearAndFillCircleDrawIntoTheDrawTarget) {
  DrawingEngine engine;
  ASSERT_EQ(engine.Construct(16, 12, 1, 1), olc::OK);
  engine.Clear(magenta);
  engine.FillCircle(15, 0, 3, selected);
  const olc::Sprite& target = engine.GetDrawTarget();
  ASSERT_EQ(target.width, 16);
  ASSERT_EQ(target.height, 12);
  for (std::int32_t y = 0; y < 12; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(target.GetPixel(x, y), insideDisc(x, y, 15, 0, 3) ? selected : magenta) << x << "," << y;
    }
  }
}

}  // namespace
