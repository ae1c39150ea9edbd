#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The first line of a recorded session, a comment of one fixed form that a tool can read without
// running anything:
//   # balls replay: configuration B, 412 frames, world hash 0123456789abcdef
// the configuration it was recorded in, the frames recorded and the world hash after the last of
// them (16 lowercase hexadecimal digits, as balls-sim prints it).
struct ReplayHeader {
  char configuration = 'A';
  std::uint64_t frames = 0;
  std::uint64_t worldHash = 0;
  constexpr bool operator==(const ReplayHeader&) const = default;
};

// What every header line starts with; a first line that starts so must be a whole header.
inline constexpr std::string_view replayHeaderStart = "# balls replay:";

// The header's line, without its newline.
std::string formatReplayHeader(const ReplayHeader& header);

// A world hash as balls-sim prints it: 16 lowercase hexadecimal digits.
std::string formatWorldHash(std::uint64_t hash);

// No header (the line is something else), a header, or what is wrong with a line that starts
// as a header does.
using ReplayHeaderRead = std::variant<std::monostate, ReplayHeader, std::string>;
ReplayHeaderRead readReplayHeader(std::string_view line);
