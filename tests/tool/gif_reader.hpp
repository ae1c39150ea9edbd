#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A GIF read back the way a viewer shows it: every frame composed over the ones before it.
struct ShownGif {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::vector<std::uint32_t>> frames;  // each frame's whole picture, 0x00BBGGRR
  std::vector<int> delays;                         // hundredths of a second
  bool loopsForever = false;                       // the NETSCAPE2.0 extension with count 0
};

// No value when the bytes are not a GIF giflib reads, or use a disposal a movie never writes.
std::optional<ShownGif> readGif(std::span<const unsigned char> bytes);
