#include "tools/balls_sim/sim_error.hpp"

#include <array>
#include <climits>
#include <cstring>


SimError fileError(const std::string& message) { return SimError(ExitStatus::fileError, "balls-sim: " + message); }

SimError systemError(const std::string& path, int error) {
  return fileError(quotedPath(path) + ": " + std::strerror(error));
}

SimError interruptedError(std::uint64_t frames) {
  return SimError(ExitStatus::interrupted,
                  "balls-sim: interrupted after " + std::to_string(frames) + " frames; nothing written");
}

std::string quotedForMessage(std::string_view text, std::size_t limit) {
  constexpr std::array<char, 16> hexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  std::string quoted = "'";
  const std::string_view shown = text.substr(0, limit);
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      case '\r': quoted += "\\r"; break;
      case '\0': quoted += "\\0"; break;
      case '\'': quoted += "\\'"; break;
      case '\\': quoted += "\\\\"; break;
      default:
        if (byte < 0x20 || byte > 0x7E) {
          quoted += "\\x";
          quoted += hexDigits[byte >> 4];
          quoted += hexDigits[byte & 0xF];
        } else {
          quoted += c;
        }
    }
  }
  quoted += "'";
  if (shown.size() < text.size()) quoted += "...";
  return quoted;
}

std::string quotedPath(std::string_view path) { return quotedForMessage(path, PATH_MAX); }
