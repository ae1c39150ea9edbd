#include "tools/balls_sim/replay_header.hpp"

#include <array>
#include <charconv>
#include <cstdio>

#include "config/build_configuration.hpp"
#include "tools/balls_sim/exact_number.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

constexpr std::size_t hashDigits = 16;

// Takes `expected` off the front of `rest`; false when it is not there.
bool consume(std::string_view& rest, std::string_view expected) {
  if (!rest.starts_with(expected)) return false;
  rest.remove_prefix(expected.size());
  return true;
}

// The whole number at the front of `rest`, taken off it.
std::optional<std::uint64_t> consumeWholeNumber(std::string_view& rest) {
  const std::size_t digits = rest.find_first_not_of("0123456789");
  const std::string_view number = rest.substr(0, digits);
  // "007 frames" is not how a recorder writes the count: one spelling per count.
  if (number.empty() || (number.size() > 1 && number.front() == '0')) return std::nullopt;
  const std::optional<std::uint64_t> value = exactNumber<std::uint64_t>(number);
  if (value) rest.remove_prefix(number.size());
  return value;
}

std::optional<std::uint64_t> readHash(std::string_view text) {
  if (text.size() != hashDigits || text.find_first_not_of("0123456789abcdef") != std::string_view::npos) {
    return std::nullopt;
  }
  std::uint64_t hash = 0;
  std::from_chars(text.data(), text.data() + text.size(), hash, 16);
  return hash;
}

}  // namespace

std::string formatWorldHash(std::uint64_t hash) {
  std::array<char, hashDigits + 1> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
  return std::string(text.data(), hashDigits);
}

std::string formatReplayHeader(const ReplayHeader& header) {
  std::string line(replayHeaderStart);
  line += " configuration ";
  line += header.configuration;
  line += ", " + std::to_string(header.frames) + " frames, world hash " + formatWorldHash(header.worldHash);
  return line;
}

ReplayHeaderRead readReplayHeader(std::string_view line) {
  if (!line.starts_with(replayHeaderStart)) return std::monostate{};
  // A line written on another system may end in a carriage return.
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::string wrong = "a replay's first line reads '" +
                            formatReplayHeader(ReplayHeader{'B', 412, 0x0123456789abcdefULL}) + "', not " +
                            quotedForMessage(line);
  std::string_view rest = line.substr(replayHeaderStart.size());
  ReplayHeader header;
  if (!consume(rest, " configuration ") || rest.empty()) return wrong;
  const std::optional<BuildConfiguration> configuration = configurationNamed(rest.substr(0, 1));
  if (!configuration) return wrong;
  header.configuration = configuration->name;
  rest.remove_prefix(1);
  if (!consume(rest, ", ")) return wrong;
  const std::optional<std::uint64_t> frames = consumeWholeNumber(rest);
  if (!frames || !consume(rest, " frames, world hash ")) return wrong;
  header.frames = *frames;
  const std::optional<std::uint64_t> hash = readHash(rest);
  if (!hash) return wrong;
  header.worldHash = *hash;
  return header;
}
