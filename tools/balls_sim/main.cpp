// balls-sim: one configuration of the program, run headless from an input script, with its end
// state written as a dump and a picture. Exit status 0 on success, 1 when a file cannot be read
// or written (or the engine fails), 2 when the command line or the script is wrong.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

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
#include "tools/balls_sim/atomic_file.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/png_picture.hpp"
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

// Opens the output files before the run, so that a folder that cannot be written is reported at
// once; a failure leaves no file behind, not even the other output's.
struct Outputs {
  std::optional<AtomicFile> dump;
  std::optional<AtomicFile> picture;
};

std::optional<std::string> openOutput(const std::optional<std::string>& path, std::optional<AtomicFile>& into) {
  if (!path) return std::nullopt;
  std::variant<AtomicFile, std::string> opened = AtomicFile::open(*path);
  if (auto* error = std::get_if<std::string>(&opened)) return *error;
  into.emplace(std::move(std::get<AtomicFile>(opened)));
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any temporary exists, so that no interrupt can leave one behind.
  catchInterrupts();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = parseCommandLine(arguments);
  if (std::holds_alternative<HelpRequest>(commandLine)) {
    std::cout << "usage: " << simUsage << '\n';
    return exitSuccess;
  }
  if (const auto* error = std::get_if<std::string>(&commandLine)) {
    std::cerr << "balls-sim: " << *error << " (usage: " << simUsage << ")\n";
    return exitUsageError;
  }
  const SimOptions& options = std::get<SimOptions>(commandLine);

  InputScript script;
  if (options.scriptPath) {
    const FileText file = readWholeFile(*options.scriptPath);
    if (file.error) return fileError(*file.error);
    ScriptParse parsed = parseScript(file.text, *options.scriptPath);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
      std::cerr << error->describe() << '\n';
      return exitUsageError;
    }
    script = std::get<InputScript>(std::move(parsed));
  }

  Outputs outputs;
  if (auto error = openOutput(options.dumpPath, outputs.dump)) return fileError(*error);
  if (auto error = openOutput(options.picturePath, outputs.picture)) return fileError(*error);

  BallPhysics app(options.configuration);
  app.world.contactMethod = options.contactMethod;

  olc::HeadlessPlatform::FrameObserver showProgress;
  // Redrawn only when the bar's text changes, so that a long run writes a few hundred lines at most.
  std::string shownProgress;
  if (options.progress) {
    showProgress = [&options, &shownProgress](std::uint64_t frame, const olc::Sprite&) {
      std::string line = progressLine(frame + 1, options.frames);
      const std::string withoutFrame = line.substr(0, line.find(" frame"));
      if (withoutFrame == shownProgress) return;
      shownProgress = withoutFrame;
      std::cerr << '\r' << line << std::flush;
    };
  }
  const olc::rcode result = runScripted(app, script, options.frames, options.elapsed, showProgress,
                                        [] { return interruptRequested == 0; });
  if (options.progress) std::cerr << '\r' << progressLine(app.world.profile.frames, options.frames) << '\n';
  if (result != olc::OK) return fileError("the run failed: " + app.LastError());
  if (interruptRequested != 0) {
    std::cerr << "balls-sim: interrupted after " << app.world.profile.frames << " frames; nothing written\n";
    return exitInterrupted;
  }

  // Both outputs are written in full before either is renamed into place, so that a failure
  // while writing one (a full disk) leaves neither.
  if (outputs.dump) {
    if (auto error = outputs.dump->write(formatDump(app))) return fileError(*error);
  }
  if (outputs.picture) {
    std::vector<unsigned char> png;
    try {
      png = encodePng(app.GetDrawTarget());
    } catch (const std::runtime_error& error) {
      return fileError(outputs.picture->path() + ": " + error.what());
    }
    const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
    if (auto error = outputs.picture->write(bytes)) return fileError(*error);
  }
  for (std::optional<AtomicFile>* output : {&outputs.dump, &outputs.picture}) {
    if (*output) {
      if (auto error = (*output)->publish()) return fileError(*error);
    }
  }

  std::cout << formatRunSummary(app, options.contactMethod, peakMemoryKiB());
  return exitSuccess;
}
