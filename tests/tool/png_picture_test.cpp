#include <gtest/gtest.h>

#include "tools/balls_sim/png_picture.hpp"

namespace {

TEST(PngPicture, KeepsEveryPixelAndItsAlpha) {
  // Odd sizes and a pixel pattern that differs in every channel and at every position, so that
  // a swapped channel, a row stride error or a lost alpha shows.
  olc::Sprite sprite(7, 5);
  for (std::int32_t y = 0; y < sprite.height; ++y) {
    for (std::int32_t x = 0; x < sprite.width; ++x) {
      sprite.SetPixel(x, y,
                      olc::Pixel(static_cast<std::uint8_t>(x * 37), static_cast<std::uint8_t>(y * 51),
                                 static_cast<std::uint8_t>(x * y + 3), static_cast<std::uint8_t>(255 - x - 7 * y)));
    }
  }
  sprite.SetPixel(6, 4, olc::Pixel(22, 36, 46, 230));  // the selected ball's colour

  const std::vector<unsigned char> png = encodePng(sprite);
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  EXPECT_EQ(png[2], 'N');
  EXPECT_EQ(png[3], 'G');

  const std::optional<olc::Sprite> back = decodePng(png);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 5);
  EXPECT_EQ(back->pixels, sprite.pixels);
}

TEST(PngPicture, RefusesBytesThatAreNotAPicture) {
  const std::vector<unsigned char> text{'i', 'd', ',', 'x', '\n'};
  EXPECT_FALSE(decodePng(text).has_value());
}

}  // namespace
