// balls-sim: one configuration of the program, run headless from an input script, with its end
// state written as a dump and a picture, and the run as a movie. Exit status 0 on success, 1 when
// a file cannot be read or written (or the engine fails, or memory runs out), 2 when the command
// line or the script is wrong, 130 when a signal ends the run. Every failure is a SimError,
// thrown where it is found and printed, with its status chosen, in main alone.

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/ball_physics.hpp"
#include "sim/world_hash.hpp"
#include "sim/world_workspace.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/interruption.hpp"
#include "tools/balls_sim/movie_recording.hpp"
#include "tools/balls_sim/output_target.hpp"
#ifdef BALLS_HAVE_PNG
#include "tools/balls_sim/png_picture.hpp"
#endif
#include "tools/balls_sim/run_summary.hpp"
#include "tools/balls_sim/scripted_run.hpp"
#include "tools/balls_sim/sim_error.hpp"
#include "tools/balls_sim/system/process_figures.hpp"
#include "tools/balls_sim/system/program_start.hpp"
#include "tools/balls_sim/system/script_file.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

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

void openOutput(const std::optional<std::string>& path, std::optional<OutputTarget>& into) {
  if (path) into.emplace(OutputTarget::open(*path));
}

void openOutputs(const SimOptions& options, Outputs& outputs) {
  openOutput(options.dumpPath, outputs.dump);
  openOutput(options.picturePath, outputs.picture);
  openOutput(options.moviePath, outputs.movie);
}

// What the command line asks for. --help prints the usage and ends the program here with
// status 0 (1 when it cannot be printed).
struct Request {
  std::optional<SimOptions> options;  // nothing once --help has been answered
};

Request readCommandLine(const std::vector<std::string>& given) {
  const std::vector<std::string_view> arguments(given.begin(), given.end());
  CommandLine commandLine = parseCommandLine(arguments);
  if (std::holds_alternative<HelpRequest>(commandLine)) {
    std::cout << "usage: " << simUsage << '\n' << std::flush;
    if (!std::cout) throw SimError(ExitStatus::fileError, "");
    return {};
  }
  if (const auto* error = std::get_if<std::string>(&commandLine)) throw usageError(*error);
  SimOptions options = std::get<SimOptions>(std::move(commandLine));
  if (auto clash = findOutputPathClash(outputPaths(options))) throw usageError(*clash);
#ifndef BALLS_HAVE_PNG
  if (options.picturePath) {
    throw SimError(ExitStatus::usageError,
                   "balls-sim: --picture is not available in this build, which has no PNG library "
                   "(the WebAssembly one); use the native balls-sim for pictures");
  }
#endif
  return {std::move(options)};
}

InputScript loadScript(const SimOptions& options) {
  if (!options.scriptPath) return {};
  const std::string text = readScriptFile(*options.scriptPath, longestScriptBytes);
  ScriptParse parsed = parseScript(text, *options.scriptPath);
  if (const auto* error = std::get_if<ScriptError>(&parsed)) {
    throw SimError(ExitStatus::usageError, error->describe());
  }
  return std::get<InputScript>(std::move(parsed));
}

// The progress bar, redrawn only when its text changes, so that a long run writes a few hundred
// lines at most. Nothing when no bar was asked for.
ScriptedFrameObserver progressBar(const SimOptions& options, std::string& shownProgress) {
  if (!options.progress) return {};
  return [&options, &shownProgress](std::uint64_t frame, const olc::FrameSample&, const olc::Sprite&) {
    std::string line = progressLine(frame + 1, options.frames);
    const std::string withoutFrame = line.substr(0, line.find(" frame"));
    if (withoutFrame == shownProgress) return;
    shownProgress = withoutFrame;
    std::cerr << '\r' << line << std::flush;
  };
}

void runSimulation(const SimOptions& options, const InputScript& script, BallPhysics& app, MovieRecording* movie) {
  std::string shownProgress;
  ScriptedFrameObserver afterFrame = progressBar(options, shownProgress);
  if (movie != nullptr) afterFrame = movie->observer(std::move(afterFrame));
  const olc::rcode result = runScripted(app, script, options.frames, options.elapsed, std::move(afterFrame),
                                        [] { return !interruptRequested(); });
  if (options.progress) std::cerr << '\r' << progressLine(app.world.workspace().profile.frames, options.frames) << '\n';
  if (result != olc::OK) throw fileError("the run failed: " + app.LastError());
  if (interruptRequested()) throw interruptedError(app.world.workspace().profile.frames);
  requireFiniteBalls(app.world.ballList, app.world.workspace().profile.frames);
}

// Events for frames that never ran (the script goes on past --frames, or ESC ended the run)
// would otherwise pass without a word.
void reportUnusedEvents(const InputScript& script, const std::string& scriptPath, std::uint64_t framesRun) {
  const auto firstUnused = std::find_if(script.events.begin(), script.events.end(),
                                        [framesRun](const ScriptEvent& event) { return event.frame >= framesRun; });
  if (firstUnused == script.events.end()) return;
  const auto unused = std::distance(firstUnused, script.events.end());
  std::cerr << "balls-sim: " << quotedPath(scriptPath) << ": " << unused << (unused == 1 ? " event" : " events")
            << " from line " << firstUnused->line << " on " << (unused == 1 ? "is" : "are")
            << " after the last frame run (frame "
            << (framesRun == 0 ? std::string("none") : std::to_string(framesRun - 1)) << ") and had no effect\n";
}

// Makes every output's bytes first, so that a picture or movie that cannot be encoded fails before
// anything is written; then writes them all before any file is put in place, so that a failure
// while writing one (a full disk) leaves no file of this run. A device or FIFO keeps what was
// written into it by then.
void writeOutputs(const BallPhysics& app, Outputs& outputs, MovieRecording* movie) {
  std::vector<std::pair<OutputTarget*, std::string>> contents;
  if (outputs.dump) contents.emplace_back(&*outputs.dump, formatDump(app));
#ifdef BALLS_HAVE_PNG
  if (outputs.picture) {
    std::vector<unsigned char> png;
    try {
      png = encodePng(app.GetDrawTarget());
    } catch (const std::runtime_error& error) {
      throw fileError(quotedPath(outputs.picture->path()) + ": " + error.what());
    }
    contents.emplace_back(&*outputs.picture, std::string(png.begin(), png.end()));
  }
#endif
  if (outputs.movie && movie != nullptr) {
    const std::vector<unsigned char> file = movie->finish(app.GetDrawTarget());
    contents.emplace_back(&*outputs.movie, std::string(file.begin(), file.end()));
  }
  std::vector<OutputTarget*> targets;
  for (auto& [target, bytes] : contents) {
    target->write(bytes);
    targets.push_back(target);
  }
  commitOutputs(targets);
}

// An output written into standard output would have the summary run on after it: the summary then
// goes to standard error.
bool anOutputIsStandardOutput(const Outputs& outputs) {
  for (const std::optional<OutputTarget>* output : {&outputs.dump, &outputs.picture, &outputs.movie}) {
    if (*output && (*output)->isStandardOutput()) return true;
  }
  return false;
}

// The options of the run once the script is read: a replay's header names its configuration,
// which must be the one asked for, and the frames to run unless --frames says otherwise.
SimOptions forScript(SimOptions options, const InputScript& script) {
  if (!script.header) return options;
  if (script.header->configuration != options.configuration.name) {
    const std::string recorded(1, script.header->configuration);
    throw SimError(ExitStatus::usageError,
                   ScriptError{*options.scriptPath, 1,
                               "a replay of configuration " + recorded + ", which --config " +
                                   std::string(1, options.configuration.name) +
                                   " cannot run (the same inputs give another world): run it with --config " + recorded}
                       .describe());
  }
  if (!options.framesGiven) options.frames = script.header->frames;
  return options;
}

void simulate(const SimOptions& askedFor) {
  const InputScript script = loadScript(askedFor);
  const SimOptions options = forScript(askedFor, script);
  Outputs outputs;
  openOutputs(options, outputs);

  BallPhysics app(options.configuration);
  app.world.contactMethod = options.contactMethod;
  std::optional<MovieRecording> movie;
  if (outputs.movie) movie.emplace(options);
  MovieRecording* recording = movie ? &*movie : nullptr;
  runSimulation(options, script, app, recording);
  if (options.scriptPath) reportUnusedEvents(script, *options.scriptPath, app.world.workspace().profile.frames);
  writeOutputs(app, outputs, recording);
  std::ostream& summary = anOutputIsStandardOutput(outputs) ? std::cerr : std::cout;
  summary << formatRunSummary(app, options.contactMethod, peakMemoryKiB());
  if (script.header)
    summary << formatReplayCheck(*script.header, app.world.workspace().profile.frames, hashWorld(app.world));
  summary << std::flush;
  if (!summary) throw fileError("the summary could not be written");
}

// The one place a failure is printed and its status chosen.
int report(const SimError& error) {
  if (*error.what() != '\0') std::cerr << error.what() << '\n' << std::flush;
  return static_cast<int>(error.status());
}

}  // namespace

int main(int argc, char** argv) {
  // Before any temporary exists, so that no signal can leave one behind.
  catchInterrupts();
  useBinaryStandardStreams();
  try {
    const Request request = readCommandLine(commandArguments(argc, argv));
    if (request.options) simulate(*request.options);
    return static_cast<int>(ExitStatus::success);
  } catch (const SimError& error) {
    return report(error);
  } catch (const std::bad_alloc&) {
    // The outputs' temporaries are gone with the objects that held them.
    return report(fileError("out of memory"));
  } catch (const std::exception& error) {
    // What a library throws where nothing names the file it was about: still one line, status 1.
    return report(fileError(escapedForMessage(error.what())));
  } catch (...) {
    return report(fileError("failed for a reason nothing named"));
  }
}
