#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/sprite.hpp"

// A looping GIF of a run, built as the run goes: frames 0, N, 2N, ... and always the last one,
// each shown for the time of the run it stands for (from its frame to the next one shown, in the
// elapsed times handed to the frames, rounded to GIF's hundredths so that the sum stays true),
// optionally scaled down by nearest neighbour. GIF has no partial alpha: the colours are kept,
// alpha is dropped. A frame holds only the rectangle that changed since the one before, with the
// pixels that did not change left transparent, which keeps a settling pile small.
class GifMovie {
 public:
  // `every` is N, at least 1; `scale` in (0, 1] sets the movie's size from the picture's.
  GifMovie(std::int32_t pictureWidth, std::int32_t pictureHeight, std::uint64_t every, float scale);
  ~GifMovie();
  GifMovie(const GifMovie&) = delete;
  GifMovie& operator=(const GifMovie&) = delete;

  // Frame `frame` (frames count from 0, one call each, in order) has run for `elapsed` seconds and
  // drawn `picture`. Throws std::runtime_error with giflib's reason if encoding fails.
  void addFrame(std::uint64_t frame, float elapsed, const olc::Sprite& picture);
  // After the run: adds the last frame (`picture`, what the last frame drew; the only frame when
  // none ran) and gives the whole file.
  std::vector<unsigned char> finish(const olc::Sprite& picture);

  std::int32_t width() const { return movieWidth; }
  std::int32_t height() const { return movieHeight; }

 private:
  struct Pending {
    std::vector<std::uint32_t> rgb;  // the scaled picture, 0x00BBGGRR
    double startSeconds = 0.0;       // the run's time when its frame began
  };
  std::vector<std::uint32_t> scaledRgb(const olc::Sprite& picture) const;
  void emit(const Pending& shown, double endSeconds);
  void emitWhole(const std::vector<std::uint32_t>& rgb, struct GraphicsControlBlock& control);
  void emitChanges(const std::vector<std::uint32_t>& rgb, struct GraphicsControlBlock& control);

  std::int32_t pictureWidth;
  std::int32_t pictureHeight;
  std::int32_t movieWidth;
  std::int32_t movieHeight;
  std::uint64_t every;
  std::optional<Pending> pending;  // shown next, once its time is known
  std::optional<std::uint64_t> lastFrame;
  float lastElapsed = 0.0f;
  double runSeconds = 0.0;            // sum of the elapsed times of the frames so far
  std::vector<std::uint32_t> canvas;  // what a viewer shows after the frames written so far
  bool started = false;
  std::vector<unsigned char> bytes;
  struct GifFileType* file = nullptr;
};

// The movie's size for a picture's size: each side times `scale`, rounded, at least 1.
std::int32_t scaledSide(std::int32_t side, float scale);
