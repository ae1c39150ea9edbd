#pragma once

#include <cstdint>
#include <limits>

// Truncation toward zero, saturated at the limits of a 32-bit integer instead of being
// undefined for a coordinate that a separation pushed absurdly far (or a non-number, taken as 0).
constexpr std::int32_t truncateToInt(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}
