#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

// The float a whole field spells, read with strtof, for C++ libraries without a floating-point
// from_chars (the browser build's). It takes the texts from_chars takes in its general format (no
// leading space or '+', no "0x" prefix; "inf" and "nan" accepted) and nothing else, and strtof
// rounds correctly to nearest as from_chars does, so both give the same bits.
inline std::optional<float> exactFloatByStrtof(std::string_view field) {
  if (field.empty() || field.front() == '+' || field.front() == ' ' || (field.front() >= '\t' && field.front() <= '\r'))
    return std::nullopt;
  const std::string_view digits = field.front() == '-' ? field.substr(1) : field;
  // strtof would read a hexadecimal number, from_chars only its leading "0".
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return std::nullopt;
  const std::string text(field);  // strtof needs a terminated string
  char* end = nullptr;
  const int savedErrno = errno;
  errno = 0;
  const float value = std::strtof(text.c_str(), &end);
  // strtof also reports an inexact subnormal as out of range; from_chars gives its value.
  const bool outOfRange = errno == ERANGE && (value == 0.0f || std::isinf(value));
  errno = savedErrno;
  if (end != text.c_str() + text.size() || outOfRange) return std::nullopt;
  return value;
}

// Whether the C++ library reads floats with from_chars: one that does not announce from_chars
// lacks it for floating point.
#if defined(__cpp_lib_to_chars)
inline constexpr bool floatFromCharsBuilt = true;
#else
inline constexpr bool floatFromCharsBuilt = false;
#endif

// The number a whole field spells: "12x", "" or " 12" are no number.
template <class Number>
std::optional<Number> exactNumber(std::string_view field) {
  if constexpr (std::is_same_v<Number, float> && !floatFromCharsBuilt) {
    return exactFloatByStrtof(field);
  } else {
    Number value{};
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
    return value;
  }
}
