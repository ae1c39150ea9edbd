// balls-sim: one configuration of the program, run headless from an input script, with its end
// state written as a dump and a picture, and the run as a movie. Exit status 0 on success, 1 when
// a file cannot be read or written (or the engine fails), 2 when the command line or the script
// is wrong.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ball_physics.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/movie_recording.hpp"
#include "tools/balls_sim/output_target.hpp"
#ifdef BALLS_HAVE_PNG
#include "tools/balls_sim/png_picture.hpp"
#endif
#include "tools/balls_sim/run_summary.hpp"
#include "tools/balls_sim/scripted_run.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

constexpr int exitSuccess = 0;
constexpr int exitFileError = 1;
constexpr int exitUsageError = 2;
constexpr int exitInterrupted = 130;  // what a shell reports for a run ended by Ctrl-C

// Set by SIGINT or SIGTERM: the run stops before its next frame, and the outputs, not yet
// published, are removed rather than left as temporaries.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void requestInterrupt(int) { interruptRequested = 1; }

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = requestInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
}

int fileError(const std::string& message) {
  std::cerr << "balls-sim: " << message << '\n';
  return exitFileError;
}

struct FileText {
  std::string text;
  std::optional<std::string> error;  // "PATH: reason"
};

FileText readWholeFile(const std::string& path) {
  FileText result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.error = path + ": " + std::strerror(errno);
    return result;
  }
  std::array<char, 1 << 16> buffer{};
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      result.error = path + ": " + std::strerror(errno);  // a folder fails here, with EISDIR
      break;
    }
    result.text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return result;
}

std::int64_t peakMemoryKiB() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  return usage.ru_maxrss;  // Linux reports kibibytes
}

// The outputs of the run, opened before it so that a path that cannot be written is reported at
// once; a failure leaves no file behind, not even the other output's.
struct Outputs {
  std::optional<OutputTarget> dump;
  std::optional<OutputTarget> picture;
  std::optional<OutputTarget> movie;
};

std::vector<std::string> outputPaths(const SimOptions& options) {
  std::vector<std::string> paths;
  for (const std::optional<std::string>& path : {options.dumpPath, options.picturePath, options.moviePath}) {
    if (path) paths.push_back(*path);
  }
  return paths;
}

std::optional<std::string> openOutput(const std::optional<std::string>& path, std::optional<OutputTarget>& into) {
  if (!path) return std::nullopt;
  std::variant<OutputTarget, std::string> opened = OutputTarget::open(*path);
  if (auto* error = std::get_if<std::string>(&opened)) return *error;
  into.emplace(std::move(std::get<OutputTarget>(opened)));
  return std::nullopt;
}

std::optional<std::string> openOutputs(const SimOptions& options, Outputs& outputs) {
  if (auto error = openOutput(options.dumpPath, outputs.dump)) return error;
  if (auto error = openOutput(options.picturePath, outputs.picture)) return error;
  return openOutput(options.moviePath, outputs.movie);
}

// Where a step ends the program: its exit status, the message already printed.
using Exit = std::optional<int>;

Exit usageError(const std::string& reason) {
  std::cerr << "balls-sim: " << reason << " (usage: " << simUsage << ")\n";
  return exitUsageError;
}

// The options, or the exit of a wrong command line (or of --help, which prints the usage).
std::variant<SimOptions, int> readCommandLine(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  CommandLine commandLine = parseCommandLine(arguments);
  if (std::holds_alternative<HelpRequest>(commandLine)) {
    std::cout << "usage: " << simUsage << '\n' << std::flush;
    return std::cout ? exitSuccess : exitFileError;
  }
  if (const auto* error = std::get_if<std::string>(&commandLine)) return *usageError(*error);
  SimOptions options = std::get<SimOptions>(std::move(commandLine));
  if (auto clash = findOutputPathClash(outputPaths(options))) return *usageError(*clash);
#ifndef BALLS_HAVE_PNG
  if (options.picturePath) {
    std::cerr << "balls-sim: --picture is not available in this build, which has no PNG library "
                 "(the WebAssembly one); use the native balls-sim for pictures\n";
    return exitUsageError;
  }
#endif
  return options;
}

Exit loadScript(const SimOptions& options, InputScript& script) {
  if (!options.scriptPath) return std::nullopt;
  const FileText file = readWholeFile(*options.scriptPath);
  if (file.error) return fileError(*file.error);
  ScriptParse parsed = parseScript(file.text, *options.scriptPath);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    std::cerr << error->describe() << '\n';
    return exitUsageError;
  }
  script = std::get<InputScript>(std::move(parsed));
  return std::nullopt;
}

// The progress bar, redrawn only when its text changes, so that a long run writes a few hundred
// lines at most. Nothing when no bar was asked for.
olc::HeadlessPlatform::FrameObserver progressBar(const SimOptions& options, std::string& shownProgress) {
  if (!options.progress) return {};
  return [&options, &shownProgress](std::uint64_t frame, const olc::Sprite&) {
    std::string line = progressLine(frame + 1, options.frames);
    const std::string withoutFrame = line.substr(0, line.find(" frame"));
    if (withoutFrame == shownProgress) return;
    shownProgress = withoutFrame;
    std::cerr << '\r' << line << std::flush;
  };
}

Exit runSimulation(const SimOptions& options, const InputScript& script, BallPhysics& app, MovieRecording* movie) {
  std::string shownProgress;
  olc::HeadlessPlatform::FrameObserver afterFrame = progressBar(options, shownProgress);
  if (movie != nullptr) afterFrame = movie->observer(std::move(afterFrame));
  const olc::rcode result = runScripted(app, script, options.frames, options.elapsed, std::move(afterFrame),
                                        [] { return interruptRequested == 0; });
  if (options.progress) std::cerr << '\r' << progressLine(app.world.profile.frames, options.frames) << '\n';
  if (result != olc::OK) return fileError("the run failed: " + app.LastError());
  if (interruptRequested != 0) {
    std::cerr << "balls-sim: interrupted after " << app.world.profile.frames << " frames; nothing written\n";
    return exitInterrupted;
  }
  return std::nullopt;
}

// Events for frames that never ran (the script goes on past --frames, or ESC ended the run)
// would otherwise pass without a word.
void reportUnusedEvents(const InputScript& script, const std::string& scriptPath, std::uint64_t framesRun) {
  const auto firstUnused = std::find_if(script.events.begin(), script.events.end(),
                                        [framesRun](const ScriptEvent& event) { return event.frame >= framesRun; });
  if (firstUnused == script.events.end()) return;
  const auto unused = std::distance(firstUnused, script.events.end());
  std::cerr << "balls-sim: " << scriptPath << ": " << unused << (unused == 1 ? " event" : " events") << " from line "
            << firstUnused->line << " on " << (unused == 1 ? "is" : "are") << " after the last frame run (frame "
            << (framesRun == 0 ? std::string("none") : std::to_string(framesRun - 1)) << ") and had no effect\n";
}

// Makes every output's bytes first, so that a picture or movie that cannot be encoded fails before
// anything is written; then writes them all before any file is put in place, so that a failure
// while writing one (a full disk) leaves no file of this run. A device or FIFO keeps what was
// written into it by then.
Exit writeOutputs(const BallPhysics& app, Outputs& outputs, MovieRecording* movie) {
  std::vector<std::pair<OutputTarget*, std::string>> contents;
  if (outputs.dump) contents.emplace_back(&*outputs.dump, formatDump(app));
#ifdef BALLS_HAVE_PNG
  if (outputs.picture) {
    std::vector<unsigned char> png;
    try {
      png = encodePng(app.GetDrawTarget());
    } catch (const std::runtime_error& error) {
      return fileError(outputs.picture->path() + ": " + error.what());
    }
    contents.emplace_back(&*outputs.picture, std::string(png.begin(), png.end()));
  }
#endif
  if (outputs.movie && movie != nullptr) {
    std::variant<std::vector<unsigned char>, std::string> gif = movie->finish(app.GetDrawTarget());
    if (const auto* error = std::get_if<std::string>(&gif)) return fileError(outputs.movie->path() + ": " + *error);
    const std::vector<unsigned char>& file = std::get<std::vector<unsigned char>>(gif);
    contents.emplace_back(&*outputs.movie, std::string(file.begin(), file.end()));
  }
  std::vector<OutputTarget*> targets;
  for (auto& [target, bytes] : contents) {
    if (auto error = target->write(bytes)) return fileError(*error);
    targets.push_back(target);
  }
  if (auto error = commitOutputs(targets)) return fileError(*error);
  return std::nullopt;
}

// An output written into standard output would have the summary run on after it: the summary then
// goes to standard error.
bool anOutputIsStandardOutput(const Outputs& outputs) {
  for (const std::optional<OutputTarget>* output : {&outputs.dump, &outputs.picture, &outputs.movie}) {
    if (*output && (*output)->isStandardOutput()) return true;
  }
  return false;
}

int simulate(const SimOptions& options) {
  InputScript script;
  if (Exit exit = loadScript(options, script)) return *exit;
  Outputs outputs;
  if (auto error = openOutputs(options, outputs)) return fileError(*error);

  BallPhysics app(options.configuration);
  app.world.contactMethod = options.contactMethod;
  std::optional<MovieRecording> movie;
  if (outputs.movie) movie.emplace(options, script);
  MovieRecording* recording = movie ? &*movie : nullptr;
  if (Exit exit = runSimulation(options, script, app, recording)) return *exit;
  if (options.scriptPath) reportUnusedEvents(script, *options.scriptPath, app.world.profile.frames);
  if (Exit exit = writeOutputs(app, outputs, recording)) return *exit;
  std::ostream& summary = anOutputIsStandardOutput(outputs) ? std::cerr : std::cout;
  summary << formatRunSummary(app, options.contactMethod, peakMemoryKiB()) << std::flush;
  if (!summary) return fileError("the summary could not be written");
  return exitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any temporary exists, so that no interrupt can leave one behind.
  catchInterrupts();
  // A pipe given as an output whose reader has gone is a failed write with its reason, not a
  // silent death.
  ::signal(SIGPIPE, SIG_IGN);
  std::variant<SimOptions, int> options = readCommandLine(argc, argv);
  if (const int* exit = std::get_if<int>(&options)) return *exit;
  return simulate(std::get<SimOptions>(options));
}
