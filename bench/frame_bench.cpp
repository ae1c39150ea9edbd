// Frame and pass timings of every configuration on the worlds of bench_states, the contact pass
// with both methods side by side, and the allocations of a frame. After the benchmarks it prints
// the summary table of README.md and, with --sweep, measures the frame against the ball count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ball_physics.hpp"
#include "bench/bench_states.hpp"
#include "bench/heavy_ball_sweep.hpp"
#include "bench/limit_figures.hpp"
#include "bench/pile_sweep.hpp"
#include "bench/response_timeline.hpp"
#include "sim/contact_neighbours.hpp"
#include "sim/contact_pass.hpp"
#include "sim/integration_pass.hpp"
#include "sim/response_order.hpp"
#include "sim/world_workspace.hpp"
#include "tools/allocation_counter/allocation_counter.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;

struct FrameFigures {
  double balls = 0;
  double frameMs = 0;
  double motionMs = 0;
  double contactMs = 0;
  double responseMs = 0;
  double drawMs = 0;
  double pairsPerSubStep = 0;
  double allocationsPerSubStep = 0;
  double buildsPerFrame = 0;     // of the neighbour lists
  double fallbacksPerFrame = 0;  // contact passes that left the lists and finished on the grid
};

struct ContactFigures {
  double fastMs = 0;  // one contact pass
  double bruteMs = 0;
};

// The worlds of the benchmarks and the table, in the table's order.
constexpr WorldKind benchedWorldKinds[] = {WorldKind::start, WorldKind::settled, WorldKind::heavy, WorldKind::moving,
                                           WorldKind::empty};

// Filled while the benchmarks run, by frameBenchmark and ContactCollector, and read by printTable
// afterwards.
std::map<std::pair<char, WorldKind>, FrameFigures> frameResults;
std::map<std::pair<char, WorldKind>, ContactFigures> contactResults;

// Turns a total over several frames into milliseconds per frame: 50,000,000 ns over 10 frames
// gives 5 ms. The frame count must not be zero.
double perFrameMs(std::int64_t nanoseconds, std::uint64_t frames) {
  return static_cast<double>(nanoseconds) / 1.0e6 / static_cast<double>(frames);
}

// The whole frame update with its six workers per sub-step, from the same world every iteration.
void frameBenchmark(benchmark::State& state, BuildConfiguration configuration, WorldKind kind, WorldSettings settings) {
  const BenchWorld& world = benchWorld(configuration, kind);
  BallPhysics app(configuration, settings);
  constructEngine(app, configuration);
  app.world.ballList = world.balls;
  app.world.timeScale = world.timeScale;
  app.OnUserUpdate(frameTime);  // grows the scratch storage, builds the neighbour lists
  app.world.workspace().profile = FrameProfile{};
  // The moving world is stepped on frame after frame from where it was saved, and set back there
  // every few frames, so that it keeps creeping as it did when it was saved.
  constexpr std::int32_t movingFramesFromSave = 8;
  const bool moving = kind == WorldKind::moving;
  const ContactNeighbours& lists = app.world.contactLists;
  const std::uint64_t buildsBefore = lists.builds;
  const std::uint64_t fallbacksBefore = lists.fallbacks;
  std::uint64_t allocations = 0;
  std::int32_t framesFromSave = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!moving || framesFromSave == movingFramesFromSave) {
      app.world.ballList = world.balls;
      app.world.timeScale = world.timeScale;
      framesFromSave = 0;
    }
    framesFromSave += 1;
    const std::uint64_t before = allocationCount();
    state.ResumeTiming();
    app.OnUserUpdate(frameTime);
    allocations += allocationCount() - before;
  }
  const FrameProfile& p = app.world.workspace().profile;
  FrameFigures figures;
  figures.balls = static_cast<double>(world.balls.size());
  figures.frameMs = perFrameMs(p.frameNanoseconds, p.frames);
  figures.motionMs = perFrameMs(p.motionNanoseconds, p.frames);
  figures.contactMs = perFrameMs(p.contactNanoseconds, p.frames);
  figures.responseMs = perFrameMs(p.responseNanoseconds, p.frames);
  figures.drawMs = perFrameMs(p.drawNanoseconds, p.frames);
  figures.pairsPerSubStep = static_cast<double>(p.pairsFound) / static_cast<double>(p.subSteps);
  figures.allocationsPerSubStep = static_cast<double>(allocations) / static_cast<double>(p.subSteps);
  figures.buildsPerFrame = static_cast<double>(lists.builds - buildsBefore) / static_cast<double>(p.frames);
  figures.fallbacksPerFrame = static_cast<double>(lists.fallbacks - fallbacksBefore) / static_cast<double>(p.frames);
  frameResults[{configuration.name, kind}] = figures;
  state.counters["motion_ms"] = figures.motionMs;
  state.counters["contact_ms"] = figures.contactMs;
  state.counters["response_ms"] = figures.responseMs;
  state.counters["draw_ms"] = figures.drawMs;
  state.counters["pairs_per_substep"] = figures.pairsPerSubStep;
  state.counters["allocs_per_substep"] = figures.allocationsPerSubStep;
}

// One contact pass, on the world as the first integration pass of a frame leaves it.
void contactBenchmark(benchmark::State& state, BuildConfiguration configuration, WorldKind kind, ContactMethod method) {
  World world(configuration);
  world.contactMethod = method;
  world.ballList = benchWorld(configuration, kind).balls;
  world.timeScale = benchWorld(configuration, kind).timeScale;
  integrationPass(world, FrameInput{}, frameTime);
  // The contact pass moves balls apart, so each iteration must start from this copy; otherwise
  // later ones would time a pile already separated. Only the balls are put back: what the pass
  // keeps in the world's scratch storage carries over.
  const std::vector<Ball> before = world.ballList;
  std::size_t pairs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.ballList = before;
    // Declared inside the loop, so the list's growth and its release both fall within the timed
    // part.
    std::vector<CollisionPair> pairList;  // created empty, as in every sub-step
    state.ResumeTiming();
    contactPass(world, pairList);
    pairs = pairList.size();
    benchmark::DoNotOptimize(pairList.data());
  }
  state.counters["pairs"] = static_cast<double>(pairs);
}

// Gives names such as "Frame/A/start" and "ContactPass/A/settled/fast". ContactCollector takes the
// second form apart again, so the order of the parts and the slashes must stay as they are.
std::string benchmarkName(const char* what, const BuildConfiguration& configuration, WorldKind kind,
                          const char* method = nullptr) {
  std::string name = std::string(what) + "/" + configuration.name + "/" + worldName(kind);
  if (method) name += std::string("/") + method;
  return name;
}

// Collects the contact pass times from the benchmark library's own measurement.
class ContactCollector : public benchmark::ConsoleReporter {
 public:
  ContactCollector() : ConsoleReporter(OO_Tabular) {}  // no colours: the output goes to a file too
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      if (name.rfind("ContactPass/", 0) != 0 || run.run_type != Run::RT_Iteration) continue;
      const char configuration = name[12];
      for (const WorldKind kind : benchedWorldKinds) {
        if (name.find(std::string("/") + worldName(kind) + "/") == std::string::npos) continue;
        const double ms = run.GetAdjustedRealTime();  // in the benchmark's unit: milliseconds
        ContactFigures& figures = contactResults[{configuration, kind}];
        (name.find("/brute") != std::string::npos ? figures.bruteMs : figures.fastMs) = ms;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void printTable(std::FILE* out) {
  std::fprintf(out,
               "| conf. | world | balls | pairs / sub-step | frame ms | motion | contact | response | draw | "
               "empty-list frame ms | frame / empty | contact pass fast ms | double loop ms | double loop / fast | "
               "allocations / sub-step | list builds / frame | passes finished on the grid / frame |\n");
  std::fprintf(out, "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const BuildConfiguration& configuration : allConfigurations) {
    const FrameFigures& empty = frameResults[{configuration.name, WorldKind::empty}];
    for (const WorldKind kind : benchedWorldKinds) {
      if (!hasWorld(configuration.name, kind)) continue;
      const FrameFigures& f = frameResults[{configuration.name, kind}];
      std::fprintf(out, "| %c | %s | %.0f | %.0f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f |",
                   configuration.name, worldName(kind), f.balls, f.pairsPerSubStep, f.frameMs, f.motionMs, f.contactMs,
                   f.responseMs, f.drawMs, empty.frameMs, f.frameMs / empty.frameMs);
      if (kind == WorldKind::empty) {
        std::fprintf(out, " | | | %.1f | | |\n", f.allocationsPerSubStep);
        continue;
      }
      const ContactFigures& c = contactResults[{configuration.name, kind}];
      std::fprintf(out, " %.3f | %.2f | %.0f | %.1f | %.1f | %.1f |\n", c.fastMs, c.bruteMs, c.bruteMs / c.fastMs,
                   f.allocationsPerSubStep, f.buildsPerFrame, f.fallbacksPerFrame);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string cacheDirectory = ".";
  std::string tablePath;
  std::string sweepPath;
  int limitRounds = 7;
  bool limitOnly = false;
  bool settledFramesOnly = false;
  bool timelineOnly = false;
  WorldSettings settings;  // of every world whose frames are timed
  std::string heavySweepDirectory;
  std::vector<char*> passOn;
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--cache=", 0) == 0) {
      cacheDirectory = argument.substr(8);
    } else if (argument.rfind("--table=", 0) == 0) {
      tablePath = argument.substr(8);
    } else if (argument.rfind("--sweep=", 0) == 0) {
      sweepPath = argument.substr(8);
    } else if (argument.rfind("--rounds=", 0) == 0) {
      limitRounds = std::max(1, std::stoi(argument.substr(9)));
    } else if (argument == "--limit-only") {
      limitOnly = true;
    } else if (argument.rfind("--heavy-sweep=", 0) == 0) {
      heavySweepDirectory = argument.substr(14);
    } else if (argument == "--settled-frames") {
      settledFramesOnly = true;
    } else if (argument == "--response-timeline") {
      timelineOnly = true;
    } else if (argument == "--response-wait=yield") {
      settings.responseWait = ResponseWait::yieldAtOnce;
    } else if (argument == "--response-wait=spin") {
      settings.responseWait = ResponseWait::spinFirst;
    } else {
      passOn.push_back(argv[i]);
    }
  }
  int passOnCount = static_cast<int>(passOn.size());
  benchmark::Initialize(&passOnCount, passOn.data());

  std::fprintf(stderr, "making the worlds (cached in %s)...\n", cacheDirectory.c_str());
  makeWorlds(cacheDirectory);

  if (!heavySweepDirectory.empty()) {
    sweepFrameAgainstHeavyBalls(heavySweepDirectory, settings, stdout);
    return 0;
  }
  if (settledFramesOnly) {
    printSettledFrames(settings, stdout);
    return 0;
  }
  if (timelineOnly) {
    printResponseTimelines(limitRounds, settings, stdout);
    return 0;
  }
  if (limitOnly) {
    measureLimits(limitRounds, settings);
    printLimitTable(stdout);
    return 0;
  }

  for (const BuildConfiguration& configuration : allConfigurations) {
    for (const WorldKind kind : benchedWorldKinds) {
      if (!hasWorld(configuration.name, kind)) continue;
      benchmark::RegisterBenchmark(benchmarkName("Frame", configuration, kind).c_str(), frameBenchmark, configuration,
                                   kind, settings)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.5);
    }
    for (const WorldKind kind : {WorldKind::start, WorldKind::settled, WorldKind::heavy, WorldKind::moving}) {
      if (!hasWorld(configuration.name, kind)) continue;
      for (const ContactMethod method : {ContactMethod::fast, ContactMethod::brute}) {
        const bool brute = method == ContactMethod::brute;
        benchmark::RegisterBenchmark(
            benchmarkName("ContactPass", configuration, kind, brute ? "brute" : "fast").c_str(), contactBenchmark,
            configuration, kind, method)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(brute ? 0.2 : 0.3);
      }
    }
  }
  ContactCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  measureLimits(limitRounds, settings);

  printTable(stdout);
  std::printf("\n");
  printLimitTable(stdout);
  if (!tablePath.empty()) {
    if (std::FILE* out = std::fopen(tablePath.c_str(), "w")) {
      printTable(out);
      std::fprintf(out, "\n");
      printLimitTable(out);
      std::fclose(out);
    }
  }
  if (!sweepPath.empty()) sweepFrameAgainstBalls(sweepPath);
  return 0;
}
