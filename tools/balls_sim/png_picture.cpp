/*
 * Converts a sprite to PNG bytes and back in memory, through libpng's simplified API. Each
 * function owns one PngImage, so libpng's state is released on return and on throw alike. A failed
 * encoding throws, while a failed decoding gives no value.
 */
#include "tools/balls_sim/png_picture.hpp"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace {

static_assert(sizeof(olc::Pixel) == 4, "the draw target is handed to libpng as packed RGBA bytes");

// png_image holds libpng's state between calls; png_image_free releases it on every path.
struct PngImage {
  png_image image;
  PngImage() {
    // libpng requires the structure zeroed and its version set before the first call that uses it.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

std::vector<unsigned char> encodePng(const olc::Sprite& sprite) {
  PngImage png;
  png.image.width = static_cast<png_uint_32>(sprite.width);
  png.image.height = static_cast<png_uint_32>(sprite.height);
  png.image.format = PNG_FORMAT_RGBA;
  const void* pixels = sprite.pixels.data();

  png_alloc_size_t size = 0;
  // The first call only measures; the second writes into a buffer of that size.
  if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, pixels, 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode the picture: ") + png.image.message);
  }
  std::vector<unsigned char> bytes(size);
  if (!png_image_write_to_memory(&png.image, bytes.data(), &size, 0, pixels, 0, nullptr)) {
    throw std::runtime_error(std::string("cannot encode the picture: ") + png.image.message);
  }
  // The second call sets size to the bytes it really wrote, so any surplus is cut off.
  bytes.resize(size);
  return bytes;
}

std::optional<olc::Sprite> decodePng(std::span<const unsigned char> bytes) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size())) return std::nullopt;
  // Set between the two read calls: libpng then converts whatever the file holds, so a grey
  // picture also arrives as four bytes per pixel, as the sprite's buffer expects.
  png.image.format = PNG_FORMAT_RGBA;
  olc::Sprite sprite(static_cast<std::int32_t>(png.image.width), static_cast<std::int32_t>(png.image.height));
  if (!png_image_finish_read(&png.image, nullptr, sprite.pixels.data(), 0, nullptr)) return std::nullopt;
  return sprite;
}
