#include <gtest/gtest.h>

#include <numeric>

#include "tests/tool/gif_reader.hpp"
#include "tools/balls_sim/gif_movie.hpp"

namespace {

std::uint32_t rgb(olc::Pixel p) { return p.r | (p.g << 8) | (static_cast<std::uint32_t>(p.b) << 16); }

std::vector<std::uint32_t> rgbOf(const olc::Sprite& sprite) {
  std::vector<std::uint32_t> pixels;
  for (const olc::Pixel& p : sprite.pixels) pixels.push_back(rgb(p));
  return pixels;
}

// A picture that is different in every frame: the program's magenta with a black disc that moves
// one pixel a frame and a dark pixel that marks the frame's number.
olc::Sprite pictureOfFrame(std::uint64_t frame, std::int32_t width = 40, std::int32_t height = 24) {
  olc::Sprite sprite(width, height);
  olc::clearSprite(sprite, olc::Pixel(255, 0, 255));
  olc::fillCircle(sprite, static_cast<std::int32_t>(5 + frame), 12, 4, olc::Pixel(0, 0, 0));
  sprite.SetPixel(static_cast<std::int32_t>(frame % static_cast<std::uint64_t>(width)), 0, olc::Pixel(22, 36, 46));
  return sprite;
}

ShownGif movieOf(std::uint64_t frames, std::uint64_t every, float elapsed, float scale = 1.0f) {
  GifMovie movie(40, 24, every, scale);
  for (std::uint64_t frame = 0; frame < frames; ++frame) movie.addFrame(frame, elapsed, pictureOfFrame(frame));
  const std::vector<unsigned char> bytes = movie.finish(frames == 0 ? pictureOfFrame(99) : pictureOfFrame(frames - 1));
  const std::optional<ShownGif> shown = readGif(bytes);
  EXPECT_TRUE(shown.has_value());
  return shown.value_or(ShownGif{});
}

TEST(GifMovie, ShowsEveryNthFrameAndTheLastForTheTimeEachStandsFor) {
  struct Case {
    std::uint64_t frames;
    std::uint64_t every;
    float elapsed;
    std::vector<std::uint64_t> shown;
    std::vector<int> delays;  // hundredths
  };
  const Case cases[] = {
      // The last frame is itself one of every third: 0.05 s each, the last one frame long.
      {10, 3, 1.0f / 60.0f, {0, 3, 6, 9}, {5, 5, 5, 2}},
      // The last frame is not: the one before stands for the frames up to it.
      {11, 3, 1.0f / 60.0f, {0, 3, 6, 9, 10}, {5, 5, 5, 2, 1}},
      {1, 4, 0.25f, {0}, {25}},
      {5, 1, 0.1f, {0, 1, 2, 3, 4}, {10, 10, 10, 10, 10}},
      // More than the run: only the first and the last.
      {6, 100, 0.5f, {0, 5}, {250, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, every " << c.every);
    const ShownGif shown = movieOf(c.frames, c.every, c.elapsed);
    EXPECT_EQ(shown.width, 40);
    EXPECT_EQ(shown.height, 24);
    EXPECT_TRUE(shown.loopsForever);
    ASSERT_EQ(shown.frames.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(shown.frames[i], rgbOf(pictureOfFrame(c.shown[i]))) << "movie frame " << i;
    }
    EXPECT_EQ(shown.delays, c.delays);
  }
}

TEST(GifMovie, RoundsTheTimesSoThatTheirSumStaysTheRunsTime) {
  // 1/60 s is 1.67 hundredths: rounded one by one, 600 frames would last 12 s instead of 10.
  const ShownGif everyFrame = movieOf(600, 1, 1.0f / 60.0f);
  ASSERT_EQ(everyFrame.delays.size(), 600u);
  EXPECT_EQ(std::accumulate(everyFrame.delays.begin(), everyFrame.delays.end(), 0), 1000);
  for (int delay : everyFrame.delays) EXPECT_TRUE(delay == 1 || delay == 2) << delay;
}

TEST(GifMovie, AFrameLikeTheOneBeforeIsStillShownForItsTime) {
  GifMovie movie(40, 24, 1, 1.0f);
  for (std::uint64_t frame = 0; frame < 3; ++frame) movie.addFrame(frame, 0.5f, pictureOfFrame(7));
  const std::optional<ShownGif> shown = readGif(movie.finish(pictureOfFrame(7)));
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->frames.size(), 3u);
  for (const auto& frame : shown->frames) EXPECT_EQ(frame, rgbOf(pictureOfFrame(7)));
  EXPECT_EQ(shown->delays, (std::vector<int>{50, 50, 50}));
}

TEST(GifMovie, WithNoFrameRunHoldsThePictureAsItIs) {
  const ShownGif shown = movieOf(0, 5, 1.0f / 60.0f);
  ASSERT_EQ(shown.frames.size(), 1u);
  EXPECT_EQ(shown.frames[0], rgbOf(pictureOfFrame(99)));
}

TEST(GifMovie, ScalesByNearestNeighbour) {
  // Every pixel its own colour, so the pixel each movie pixel took shows.
  olc::Sprite picture(8, 4);
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 8; ++x)
      picture.SetPixel(x, y, olc::Pixel(static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 60), 7));
  }
  GifMovie half(8, 4, 1, 0.5f);
  EXPECT_EQ(half.width(), 4);
  EXPECT_EQ(half.height(), 2);
  half.addFrame(0, 0.1f, picture);
  const std::optional<ShownGif> shown = readGif(half.finish(picture));
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->frames.size(), 1u);
  // The centre of movie pixel (x, y) lies on picture pixel (2x + 1, 2y + 1).
  std::vector<std::uint32_t> expected;
  for (std::int32_t y = 0; y < 2; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) expected.push_back(rgb(picture.GetPixel(2 * x + 1, 2 * y + 1)));
  }
  EXPECT_EQ(shown->frames[0], expected);

  // The program's pictures at the scales README uses; never below one pixel.
  EXPECT_EQ(GifMovie(1160, 660, 1, 0.5f).width(), 580);
  EXPECT_EQ(GifMovie(1366, 768, 1, 0.4f).height(), 307);
  EXPECT_EQ(GifMovie(1366, 768, 1, 0.0001f).width(), 1);
  const ShownGif scaledRun = movieOf(4, 2, 0.1f, 0.25f);
  EXPECT_EQ(scaledRun.width, 10);
  EXPECT_EQ(scaledRun.height, 6);
  EXPECT_EQ(scaledRun.frames.size(), 3u);
}

TEST(GifMovie, DropsAlphaAndKeepsTheColours) {
  olc::Sprite picture(3, 1);
  picture.SetPixel(0, 0, olc::Pixel(10, 20, 30, 0));
  picture.SetPixel(1, 0, olc::Pixel(10, 20, 30, 128));
  picture.SetPixel(2, 0, olc::Pixel(200, 100, 50, 255));
  GifMovie movie(3, 1, 1, 1.0f);
  movie.addFrame(0, 0.1f, picture);
  const std::optional<ShownGif> shown = readGif(movie.finish(picture));
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->frames[0], (std::vector<std::uint32_t>{0x1E140Au, 0x1E140Au, 0x3264C8u}));
}

TEST(GifMovie, MoreThanAPalettesColoursComeOutNear) {
  // 1024 colours in one frame and in a later one: past 256 each is approximated by a fixed cube.
  olc::Sprite picture(32, 32);
  for (std::int32_t y = 0; y < 32; ++y) {
    for (std::int32_t x = 0; x < 32; ++x)
      picture.SetPixel(x, y, olc::Pixel(static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8), 128));
  }
  olc::Sprite later = picture;
  for (olc::Pixel& p : later.pixels) p.b = 30;
  GifMovie movie(32, 32, 1, 1.0f);
  movie.addFrame(0, 0.1f, picture);
  movie.addFrame(1, 0.1f, later);
  const std::optional<ShownGif> shown = readGif(movie.finish(later));
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->frames.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    const olc::Sprite& source = f == 0 ? picture : later;
    for (std::size_t i = 0; i < source.pixels.size(); ++i) {
      const std::uint32_t got = shown->frames[f][i];
      const olc::Pixel want = source.pixels[i];
      EXPECT_LE(std::abs(static_cast<int>(got & 0xFF) - want.r), 26);
      EXPECT_LE(std::abs(static_cast<int>((got >> 8) & 0xFF) - want.g), 22);
      EXPECT_LE(std::abs(static_cast<int>((got >> 16) & 0xFF) - want.b), 26);
    }
  }
}

}  // namespace
