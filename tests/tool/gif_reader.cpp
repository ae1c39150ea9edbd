/*
 * Decodes a GIF held in memory with giflib and composes its frames on one canvas, so that each
 * stored picture is the whole image at that moment. giflib pulls its input through readBytes,
 * which moves a cursor in a Source that readGif owns. The whole file is read before the first
 * frame is composed, and any frame that does not fit the rules below makes the result empty
 * instead of partial.
 */
#include "tests/tool/gif_reader.hpp"

#include <gif_lib.h>

#include <cstring>

namespace {

// giflib keeps the address of this cursor as UserData, so it must outlive the open GifFileType.
struct Source {
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
};

// Gives fewer bytes than wanted at the end: with 10 left and 16 wanted it returns 10, then 0 on
// the next call.
int readBytes(GifFileType* file, GifByteType* into, int wanted) {
  auto* source = static_cast<Source*>(file->UserData);
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(wanted), source->bytes.size() - source->at);
  std::memcpy(into, source->bytes.data() + source->at, count);
  source->at += count;
  return static_cast<int>(count);
}

bool isLoopForever(const SavedImage& image) {
  // The application name and its data are neighbouring blocks, so pairs are compared; with fewer
  // than two blocks the loop does not run.
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = image.ExtensionBlocks[i];
    const ExtensionBlock& next = image.ExtensionBlocks[i + 1];
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
        next.Bytes[1] == 0 && next.Bytes[2] == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<ShownGif> readGif(std::span<const unsigned char> bytes) {
  Source source{bytes};
  int error = 0;
  GifFileType* file = DGifOpen(&source, readBytes, &error);
  if (file == nullptr) return std::nullopt;
  // Closes the file on each return below. It is declared after the source, so it is destroyed
  // first, while the source still exists.
  struct Closer {
    GifFileType* file;
    ~Closer() {
      int ignored = 0;
      DGifCloseFile(file, &ignored);
    }
  } closer{file};
  if (DGifSlurp(file) != GIF_OK || file->ImageCount == 0) return std::nullopt;

  ShownGif shown;
  shown.width = file->SWidth;
  shown.height = file->SHeight;
  shown.loopsForever = isLoopForever(file->SavedImages[0]);
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height), 0);
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& image = file->SavedImages[i];
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(file, i, &control) != GIF_OK && image.ExtensionBlockCount > 0) {
      // A frame without a control block is shown at once, with no transparency.
      control = GraphicsControlBlock{};
      control.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    // Both accepted modes leave the canvas as it is, which is what lets the next frame be drawn
    // straight over it.
    if (control.DisposalMode != DISPOSAL_UNSPECIFIED && control.DisposalMode != DISPOSE_DO_NOT) return std::nullopt;
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : file->SColorMap;
    if (map == nullptr) return std::nullopt;
    const GifImageDesc& desc = image.ImageDesc;
    if (desc.Left + desc.Width > shown.width || desc.Top + desc.Height > shown.height) return std::nullopt;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const int index = image.RasterBits[static_cast<std::size_t>(y) * static_cast<std::size_t>(desc.Width) +
                                           static_cast<std::size_t>(x)];
        // A transparent pixel keeps the colour of the frames before. This comes before the range
        // check, so a transparent index may lie outside the colour map.
        if (index == control.TransparentColor) continue;
        if (index >= map->ColorCount) return std::nullopt;
        const GifColorType colour = map->Colors[index];
        canvas[static_cast<std::size_t>(desc.Top + y) * static_cast<std::size_t>(shown.width) +
               static_cast<std::size_t>(desc.Left + x)] = static_cast<std::uint32_t>(colour.Red) |
                                                          (static_cast<std::uint32_t>(colour.Green) << 8) |
                                                          (static_cast<std::uint32_t>(colour.Blue) << 16);
      }
    }
    shown.frames.push_back(canvas);
    shown.delays.push_back(control.DelayTime);
  }
  return shown;
}
