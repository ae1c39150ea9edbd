#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

// The number a whole field spells: "12x", "" or " 12" are no number.
template <class Number>
std::optional<Number> exactNumber(std::string_view field) {
  Number value{};
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
  return value;
}
