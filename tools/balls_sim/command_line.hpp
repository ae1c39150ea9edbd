#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "config/build_configuration.hpp"
#include "sim/contact_method.hpp"

inline constexpr std::string_view simUsage =
    "balls-sim --config A|B|C|D [--frames N] [--elapsed SECONDS] [--script FILE] [--dump FILE] "
    "[--picture FILE.png] [--progress] [--contact brute|fast]";

// Frames run after OnUserCreate when --frames is not given: ten seconds at 60 frames a second.
inline constexpr std::uint64_t defaultFrameCount = 600;
// The elapsed time of every frame when neither --elapsed nor the script says otherwise.
inline constexpr float defaultElapsedSeconds = 1.0f / 60.0f;

struct SimOptions {
  BuildConfiguration configuration = configurationA;
  std::uint64_t frames = defaultFrameCount;
  float elapsed = defaultElapsedSeconds;
  std::optional<std::string> scriptPath;
  std::optional<std::string> dumpPath;
  std::optional<std::string> picturePath;
  bool progress = false;
  ContactMethod contactMethod = ContactMethod::fast;
};

struct HelpRequest {};

// The options, a request for the usage text (--help), or a one-line reason the command line is
// wrong. `arguments` leaves out the program name.
using CommandLine = std::variant<SimOptions, HelpRequest, std::string>;
CommandLine parseCommandLine(std::span<const std::string_view> arguments);
