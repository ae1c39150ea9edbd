#include "tools/balls_sim/command_line.hpp"

#include <charconv>
#include <cmath>
#include <set>

#include "tools/balls_sim/exact_number.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/sim_error.hpp"

namespace {

std::string optionText(std::string_view flag, std::string_view value) {
  std::string text(flag);
  text += " ";
  text += quotedForMessage(value);
  return text;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> arguments) {
  SimOptions options;
  bool haveConfiguration = false;
  std::set<std::string_view> seen;

  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view flag = arguments[at];
    if (flag == "--help" || flag == "-h") return HelpRequest{};
    if (flag == "--progress") {
      if (!seen.insert(flag).second) return std::string(flag) + " given twice";
      options.progress = true;
      continue;
    }
    const bool takesValue = flag == "--config" || flag == "--frames" || flag == "--elapsed" || flag == "--script" ||
                            flag == "--dump" || flag == "--picture" || flag == "--contact" || flag == "--movie" ||
                            flag == "--movie-every" || flag == "--movie-scale";
    if (!takesValue) return "unknown option " + quotedForMessage(flag);
    if (!seen.insert(flag).second) return std::string(flag) + " given twice";
    if (at + 1 >= arguments.size()) return std::string(flag) + " needs a value";
    const std::string_view value = arguments[++at];

    if (flag == "--config") {
      const std::optional<BuildConfiguration> configuration = configurationNamed(value);
      if (!configuration)
        return optionText(flag, value) + " is not a configuration (" + joinedConfigurationNames(", ", " or ") + ")";
      options.configuration = *configuration;
      haveConfiguration = true;
    } else if (flag == "--frames") {
      const std::optional<std::uint64_t> frames = exactNumber<std::uint64_t>(value);
      if (!frames) return optionText(flag, value) + " is not a frame count (a whole number from 0)";
      options.frames = *frames;
      options.framesGiven = true;
    } else if (flag == "--elapsed") {
      std::variant<float, std::string> seconds = elapsedSecondsFrom(value);
      if (auto* problem = std::get_if<std::string>(&seconds)) return optionText(flag, value) + *problem;
      options.elapsed = std::get<float>(seconds);
    } else if (flag == "--movie-every") {
      const std::optional<std::uint64_t> every = exactNumber<std::uint64_t>(value);
      if (!every || *every == 0) return optionText(flag, value) + " is not a frame interval (a whole number from 1)";
      options.movieEvery = *every;
    } else if (flag == "--movie-scale") {
      const std::optional<float> scale = exactNumber<float>(value);
      if (!scale || !std::isfinite(*scale) || *scale <= 0.0f || *scale > 1.0f) {
        return optionText(flag, value) + " is not a scale (a number above 0, at most 1)";
      }
      options.movieScale = *scale;
    } else if (flag == "--contact") {
      if (value == "brute") {
        options.contactMethod = ContactMethod::brute;
      } else if (value == "fast") {
        options.contactMethod = ContactMethod::fast;
      } else {
        return optionText(flag, value) + " is not a contact method (brute or fast)";
      }
    } else if (value.empty()) {
      return std::string(flag) + " needs a file name";
    } else if (flag == "--script") {
      options.scriptPath = std::string(value);
    } else if (flag == "--dump") {
      options.dumpPath = std::string(value);
    } else if (flag == "--picture") {
      options.picturePath = std::string(value);
    } else {
      options.moviePath = std::string(value);
    }
  }
  if (!haveConfiguration) return std::string("--config is required");
  for (std::string_view movieFlag : {"--movie-every", "--movie-scale"}) {
    if (seen.contains(movieFlag) && !options.moviePath) return std::string(movieFlag) + " needs --movie";
  }
  if (options.moviePath && !movieWriterBuilt) {
    return std::string("--movie: this balls-sim is built without giflib and cannot write GIF movies");
  }
  return options;
}

SimError usageError(const std::string& reason) {
  std::string line = "balls-sim: " + reason;
  line += " (usage: ";
  line += simUsage;
  line += ")";
  return SimError(ExitStatus::usageError, line);
}
