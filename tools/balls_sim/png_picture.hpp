#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/sprite.hpp"

// The draw target as an 8-bit RGBA PNG, every pixel as it is (alpha included, no blending).
// Throws std::runtime_error with libpng's reason if the image cannot be encoded.
std::vector<unsigned char> encodePng(const olc::Sprite& image);

// Reads a PNG back into a sprite (converted to 8-bit RGBA); no value if it is not a PNG.
std::optional<olc::Sprite> decodePng(std::span<const unsigned char> bytes);
