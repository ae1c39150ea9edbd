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

namespace {

// Control bytes, backslashes, bytes above 0x7E and (inside quotes) quotes as escapes.
void appendEscaped(std::string& out, std::string_view text, bool inQuotes) {
  constexpr std::array<char, 16> hexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c == '\'' && inQuotes) {
          out += "\\'";
        } else if (byte < 0x20 || byte > 0x7E) {
          out += "\\x";
          out += hexDigits[byte >> 4];
          out += hexDigits[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
}

// As long as a message from elsewhere may run before it is cut.
constexpr std::size_t longestReason = 4096;

}  // namespace

std::string quotedForMessage(std::string_view text, std::size_t limit) {
  std::string quoted = "'";
  const std::string_view shown = text.substr(0, limit);
  appendEscaped(quoted, shown, true);
  quoted += "'";
  if (shown.size() < text.size()) quoted += "...";
  return quoted;
}

std::string escapedForMessage(std::string_view text) {
  std::string escaped;
  const std::string_view shown = text.substr(0, longestReason);
  appendEscaped(escaped, shown, false);
  if (shown.size() < text.size()) escaped += "...";
  return escaped;
}

std::string quotedPath(std::string_view path) { return quotedForMessage(path, PATH_MAX); }
