/*
 * Encodes an animated GIF in memory, showing every Nth frame of a run. A GIF frame's delay is
 * written ahead of its pixels, so a chosen frame waits in `pending` until the next chosen one, or
 * the end of the run, fixes how long it lasts. The first frame goes out whole; later ones carry
 * only what differs from `canvas`, which holds the colours a viewer has on show. Call addFrame for
 * each frame in order and finish once at the end, which closes the encoder and hands over the
 * bytes.
 */
#include "tools/balls_sim/gif_movie.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

constexpr int transparentNone = NO_TRANSPARENT_COLOR;
constexpr double hundredthsPerSecond = 100.0;
constexpr int longestDelay = 65535;  // hundredths: the delay field has 16 bits

std::runtime_error gifFailure(int error) {
  // GifErrorString gives null for a code it does not know.
  const char* reason = GifErrorString(error);
  return std::runtime_error(std::string("cannot encode the movie: ") + (reason != nullptr ? reason : "giflib error"));
}

// giflib's output callback. UserData is the vector given to EGifOpen, and a return value below
// `length` would count as a write error.
int appendBytes(GifFileType* file, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(file->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// Red is in the low byte. Alpha is dropped, so pixels that differ only in alpha count as one
// colour.
std::uint32_t rgbOf(olc::Pixel p) {
  return static_cast<std::uint32_t>(p.r) | (static_cast<std::uint32_t>(p.g) << 8) |
         (static_cast<std::uint32_t>(p.b) << 16);
}

// A frame's colours: every distinct colour up to 256 (less one kept for transparency), so that
// the program's few flat colours come back exactly; past that a fixed 6 x 7 x 6 cube.
struct Palette {
  std::vector<std::uint32_t> colours;
  std::unordered_map<std::uint32_t, GifByteType> index;
  bool cube = false;

  GifByteType indexOf(std::uint32_t rgb) const {
    // Outside the cube only colours that paletteFor was given may be asked for; at() throws for
    // others.
    if (!cube) return index.at(rgb);
    const auto level = [rgb](int shift, int levels) {
      // Rounds to the nearest level: 128 on six levels gives (128 * 5 + 127) / 255 = 3, which
      // stands for 153.
      return static_cast<int>((((rgb >> shift) & 0xFF) * (levels - 1) + 127) / 255);
    };
    // Must match the order of the loops in paletteFor, blue running fastest. White is 5 * 42 + 6 *
    // 6 + 5 = 251, the last of 252.
    return static_cast<GifByteType>(level(0, 6) * 42 + level(8, 7) * 6 + level(16, 6));
  }
};

Palette paletteFor(const std::vector<std::uint32_t>& pixels, std::size_t room) {
  Palette palette;
  for (std::uint32_t rgb : pixels) {
    if (palette.index.contains(rgb)) continue;
    // Comes after the lookup, so exactly `room` colours still fit and only one more brings in the
    // cube.
    if (palette.colours.size() == room) {
      palette.cube = true;
      break;
    }
    palette.index.emplace(rgb, static_cast<GifByteType>(palette.colours.size()));
    palette.colours.push_back(rgb);
  }
  if (palette.cube) {
    // The cube's 252 colours fit either room, 255 or 256.
    palette.colours.clear();
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 7; ++g) {
        for (int b = 0; b < 6; ++b) {
          palette.colours.push_back(static_cast<std::uint32_t>(r * 255 / 5) |
                                    (static_cast<std::uint32_t>(g * 255 / 6) << 8) |
                                    (static_cast<std::uint32_t>(b * 255 / 5) << 16));
        }
      }
    }
  }
  return palette;
}

// giflib's colour maps have a power-of-two size from 2 up.
struct ColourMap {
  ColorMapObject* map = nullptr;
  explicit ColourMap(const std::vector<std::uint32_t>& colours) {
    // Five colours give a map of 8 with the spare entries black; no colours at all give 2.
    int size = 2;
    while (size < static_cast<int>(colours.size())) size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i) {
      entries[i] =
          GifColorType{static_cast<GifByteType>(colours[i] & 0xFF), static_cast<GifByteType>((colours[i] >> 8) & 0xFF),
                       static_cast<GifByteType>((colours[i] >> 16) & 0xFF)};
    }
    // giflib copies the entries, so the local vector may go.
    map = GifMakeMapObject(size, entries.data());
    if (map == nullptr) throw gifFailure(E_GIF_ERR_NOT_ENOUGH_MEM);
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
};

void check(int result, GifFileType* file) {
  if (result != GIF_OK) throw gifFailure(file->Error);
}

}  // namespace

std::int32_t scaledSide(std::int32_t side, float scale) {
  // Halves round up: 101 at 0.5 gives 51. The limits below keep a tiny scale from reaching 0 and
  // never enlarge.
  const auto scaled = static_cast<std::int32_t>(std::lround(static_cast<double>(side) * static_cast<double>(scale)));
  return std::max<std::int32_t>(1, std::min(side, scaled));
}

GifMovie::GifMovie(std::int32_t width, std::int32_t height, std::uint64_t everyN, float scale)
    : pictureWidth(width),
      pictureHeight(height),
      movieWidth(scaledSide(width, scale)),
      movieHeight(scaledSide(height, scale)),
      every(std::max<std::uint64_t>(1, everyN)) {
  int error = 0;
  // giflib keeps the address of `bytes`, so this object must stay where it is while the file is
  // open.
  file = EGifOpen(&bytes, appendBytes, &error);
  if (file == nullptr) throw gifFailure(error);
  // Selects GIF89a, the version that has the extension blocks used for delay, transparency and
  // looping.
  EGifSetGifVersion(file, true);
}

GifMovie::~GifMovie() {
  // Still open only if finish did not close it. Closing may append to `bytes`, which is still
  // alive here.
  if (file != nullptr) {
    int error = 0;
    EGifCloseFile(file, &error);
  }
}

std::vector<std::uint32_t> GifMovie::scaledRgb(const olc::Sprite& picture) const {
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(movieWidth) * static_cast<std::size_t>(movieHeight));
  // Nearest neighbour: each movie pixel takes the picture pixel under its centre.
  std::vector<std::int32_t> columns(static_cast<std::size_t>(movieWidth));
  for (std::int32_t x = 0; x < movieWidth; ++x) {
    // The centre of column x lies at (2x + 1) / (2 * movieWidth) of the width. Going from 10
    // columns to 4 picks 1, 3, 6 and 8; at full size each column picks itself. The 64-bit product
    // cannot overflow.
    columns[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(
        (2 * static_cast<std::int64_t>(x) + 1) * pictureWidth / (2 * static_cast<std::int64_t>(movieWidth)));
  }
  for (std::int32_t y = 0; y < movieHeight; ++y) {
    const auto sourceY = static_cast<std::int32_t>((2 * static_cast<std::int64_t>(y) + 1) * pictureHeight /
                                                   (2 * static_cast<std::int64_t>(movieHeight)));
    for (std::int32_t x = 0; x < movieWidth; ++x) {
      rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(movieWidth) + static_cast<std::size_t>(x)] =
          rgbOf(picture.GetPixel(columns[static_cast<std::size_t>(x)], sourceY));
    }
  }
  return rgb;
}

namespace {

// A control block applies to the image that follows it, so this is called just before
// EGifPutImageDesc.
void putControl(GifFileType* file, const GraphicsControlBlock& control) {
  std::array<GifByteType, 4> extension{};
  EGifGCBToExtension(&control, extension.data());
  check(EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()), file);
}

// The smallest rectangle holding every pixel where `next` differs from `shown`; one pixel at the
// corner when none does, since a frame still has to carry its delay.
struct Rectangle {
  std::int32_t left, top, width, height;
};

Rectangle changedRectangle(const std::vector<std::uint32_t>& shown, const std::vector<std::uint32_t>& next,
                           std::int32_t width, std::int32_t height) {
  // Starts inside out, so that the first difference sets all four edges; `right` still at -1 means
  // there was none.
  std::int32_t left = width, top = height, right = -1, bottom = -1;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t at =
          static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
      if (next[at] == shown[at]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return Rectangle{0, 0, 1, 1};
  return Rectangle{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

void GifMovie::emit(const Pending& shown, double endSeconds) {
  // Subtracts rounded run times instead of rounding each duration, so errors do not add up. Frames
  // of 1/60 s start at 0, 2, 3 and 5 hundredths, giving delays of 2, 1 and 2; rounded singly they
  // would be 2, 2 and 2.
  const long delay =
      std::lround(endSeconds * hundredthsPerSecond) - std::lround(shown.startSeconds * hundredthsPerSecond);
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(std::clamp<long>(delay, 0, longestDelay));
  control.TransparentColor = transparentNone;
  if (started) {
    emitChanges(shown.rgb, control);
  } else {
    emitWhole(shown.rgb, control);
    started = true;
  }
}

void GifMovie::emitWhole(const std::vector<std::uint32_t>& rgb, GraphicsControlBlock& control) {
  // The first frame: whole, with its colours as the file's global table.
  const Palette palette = paletteFor(rgb, 256);
  const ColourMap map(palette.colours);
  check(EGifPutScreenDesc(file, movieWidth, movieHeight, map.map->BitsPerPixel, 0, map.map), file);
  // Loops for ever: the application extension every browser reads.
  static constexpr std::array<GifByteType, 11> netscape{'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // A 1, then a 16-bit repeat count in which 0 means without end.
  static constexpr std::array<GifByteType, 3> loopForever{1, 0, 0};
  check(EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE), file);
  check(EGifPutExtensionBlock(file, netscape.size(), netscape.data()), file);
  check(EGifPutExtensionBlock(file, loopForever.size(), loopForever.data()), file);
  check(EGifPutExtensionTrailer(file), file);

  putControl(file, control);
  check(EGifPutImageDesc(file, 0, 0, movieWidth, movieHeight, false, nullptr), file);
  std::vector<GifByteType> indices(rgb.size());
  std::transform(rgb.begin(), rgb.end(), indices.begin(),
                 [&](std::uint32_t colour) { return palette.indexOf(colour); });
  // giflib counts pixels, not rows, so the whole image can go in one call.
  check(EGifPutLine(file, indices.data(), static_cast<int>(indices.size())), file);
  // Where the palette ran out a viewer shows the cube's colour, and the next frame is compared with that.
  canvas.resize(rgb.size());
  std::transform(indices.begin(), indices.end(), canvas.begin(),
                 [&](GifByteType index) { return palette.colours[index]; });
}

void GifMovie::emitChanges(const std::vector<std::uint32_t>& rgb, GraphicsControlBlock& control) {
  // The rectangle that differs from what is on show, with the pixels that did not change transparent.
  const Rectangle box = changedRectangle(canvas, rgb, movieWidth, movieHeight);
  const std::size_t stride = static_cast<std::size_t>(movieWidth);
  const auto forEachPixel = [&](auto&& visit) {
    for (std::int32_t y = box.top; y < box.top + box.height; ++y) {
      for (std::int32_t x = box.left; x < box.left + box.width; ++x) {
        visit(static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x));
      }
    }
  };
  std::vector<std::uint32_t> changed;
  forEachPixel([&](std::size_t at) {
    if (rgb[at] != canvas[at]) changed.push_back(rgb[at]);
  });
  // One entry fewer than the format allows leaves an index for transparency. Only changed pixels
  // need colours, so a busy picture with a small change can still be exact.
  Palette palette = paletteFor(changed, 255);
  const auto transparent = static_cast<GifByteType>(palette.colours.size());
  // The transparent index needs an entry in the map, though its colour is not shown. With no
  // change at all it is index 0, and the single pixel sent is transparent.
  palette.colours.push_back(0);
  const ColourMap map(palette.colours);
  control.TransparentColor = transparent;

  putControl(file, control);
  check(EGifPutImageDesc(file, box.left, box.top, box.width, box.height, false, map.map), file);
  std::vector<GifByteType> indices;
  indices.reserve(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height));
  forEachPixel([&](std::size_t at) {
    if (rgb[at] == canvas[at]) {
      indices.push_back(transparent);
      return;
    }
    const GifByteType index = palette.indexOf(rgb[at]);
    indices.push_back(index);
    // Records the colour as the palette has it, which under the cube may not be the colour asked
    // for.
    canvas[at] = palette.colours[index];
  });
  check(EGifPutLine(file, indices.data(), static_cast<int>(indices.size())), file);
}

void GifMovie::addFrame(std::uint64_t frame, float elapsed, const olc::Sprite& picture) {
  const double start = runSeconds;
  // Skipped frames advance the clock too, so their time goes to the frame on show before them.
  runSeconds += static_cast<double>(elapsed);
  lastFrame = frame;
  lastElapsed = elapsed;
  if (frame % every != 0) return;
  // The waiting frame ends where this one starts.
  if (pending) emit(*pending, start);
  pending = Pending{scaledRgb(picture), start};
}

std::vector<unsigned char> GifMovie::finish(const olc::Sprite& picture) {
  if (!lastFrame) {
    // A run without frames gives a movie of one still picture.
    emit(Pending{scaledRgb(picture), 0.0}, 0.0);
  } else if (*lastFrame % every == 0) {
    emit(*pending, runSeconds);  // the last frame is itself one of those shown
  } else {
    // The last frame was skipped but is shown all the same. With every second frame and a last
    // frame 3, frame 2 ends where 3 starts, and `picture` fills the rest. This relies on an
    // earlier chosen frame in `pending`, which a run counted from 0 provides.
    const double lastStart = runSeconds - static_cast<double>(lastElapsed);
    emit(*pending, lastStart);
    emit(Pending{scaledRgb(picture), lastStart}, runSeconds);
  }
  pending.reset();
  int error = 0;
  const int closed = EGifCloseFile(file, &error);
  // Cleared before the result is examined, so that the destructor does not close the file again if
  // this throws.
  file = nullptr;
  if (closed != GIF_OK) throw gifFailure(error);
  // A member is not moved on return by itself; this spares a copy of the whole movie.
  return std::move(bytes);
}
