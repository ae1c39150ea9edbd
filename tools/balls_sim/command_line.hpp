#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/build_configuration.hpp"
#include "sim/contact_method.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace usage_text {
inline constexpr std::string_view start = "balls-sim --config ";
inline constexpr std::string_view rest =
    " [--frames N] [--elapsed SECONDS] [--script FILE] [--dump FILE] "
    "[--picture FILE.png] [--movie FILE.gif [--movie-every N] [--movie-scale S]] [--progress] [--contact brute|fast]";
// The start, the configurations' names as A|B|C|D, and the rest, made when compiling.
inline constexpr auto characters = [] {
  std::array<char, start.size() + 2 * allConfigurations.size() - 1 + rest.size()> text{};
  std::size_t next = 0;
  for (const char c : start) text[next++] = c;
  for (std::size_t i = 0; i < allConfigurations.size(); ++i) {
    if (i > 0) text[next++] = '|';
    text[next++] = allConfigurations[i].name;
  }
  for (const char c : rest) text[next++] = c;
  return text;
}();
}  // namespace usage_text

inline constexpr std::string_view simUsage{usage_text::characters.data(), usage_text::characters.size()};

// Frames run after OnUserCreate when --frames is not given: ten seconds at 60 frames a second.
inline constexpr std::uint64_t defaultFrameCount = 600;
// The elapsed time of every frame when neither --elapsed nor the script says otherwise.
inline constexpr float defaultElapsedSeconds = 1.0f / 60.0f;
// The movie shows every Nth frame when --movie-every is not given: 600 frames of A, the field
// falling and settling, then give a file of about 4 MB.
inline constexpr std::uint64_t defaultMovieEvery = 2;

// Whether this build writes movies: the browser build has no giflib.
#ifdef BALLS_HAVE_GIF
inline constexpr bool movieWriterBuilt = true;
#else
inline constexpr bool movieWriterBuilt = false;
#endif

struct SimOptions {
  BuildConfiguration configuration = configurationA;
  std::uint64_t frames = defaultFrameCount;
  // Whether --frames was given: a replay's header names the frames to run otherwise.
  bool framesGiven = false;
  float elapsed = defaultElapsedSeconds;
  std::optional<std::string> scriptPath;
  std::optional<std::string> dumpPath;
  std::optional<std::string> picturePath;
  std::optional<std::string> moviePath;
  std::uint64_t movieEvery = defaultMovieEvery;
  float movieScale = 1.0f;  // in (0, 1]
  bool progress = false;
  ContactMethod contactMethod = ContactMethod::fast;
};

struct HelpRequest {};

// The options, a request for the usage text (--help), or a one-line reason the command line is
// wrong. `arguments` leaves out the program name.
using CommandLine = std::variant<SimOptions, HelpRequest, std::string>;
CommandLine parseCommandLine(std::span<const std::string_view> arguments);

// A wrong command line: "balls-sim: REASON (usage: ...)", status 2.
SimError usageError(const std::string& reason);
