#include "bench/limit_figures.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/ball_physics.hpp"
#include "bench/one_by_one_kernel.hpp"
#include "sim/contact_neighbours.hpp"
#include "sim/contact_pass.hpp"
#include "sim/reference_step.hpp"
#include "sim/response_pass.hpp"
#include "sim/world_workspace.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr int framesPerRound = 4;  // frames of the six-worker step per round; their mean is the round's figure

double milliseconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1.0e6; }

struct FrameRound {
  double frameMs = 0;
  double motionMs = 0;
  double contactMs = 0;
  double responseMs = 0;
  double retestedBalls = 0;
  double buildsPerFrame = 0;     // of the neighbour lists
  double fallbacksPerFrame = 0;  // passes finished on the grid
};

// Frames of the program's own update, each from the same world (one after the other from it, for
// the moving world), after one frame that grows the scratch storage and builds the neighbour lists.
FrameRound sixWorkerFrames(const BuildConfiguration& configuration, const BenchWorld& world,
                           const WorldSettings& settings, bool consecutive) {
  BallPhysics app(configuration, settings);
  constructEngine(app, configuration);
  app.world.ballList = world.balls;
  app.world.timeScale = world.timeScale;
  app.OnUserUpdate(frameTime);
  app.world.workspace().profile = FrameProfile{};
  const ContactNeighbours& lists = app.world.contactLists;
  const std::uint64_t retestedBefore = lists.mispredictedBalls;
  const std::uint64_t buildsBefore = lists.builds;
  const std::uint64_t fallbacksBefore = lists.fallbacks;
  if (consecutive) {
    app.world.ballList = world.balls;
    app.world.timeScale = world.timeScale;
  }
  for (int frame = 0; frame < framesPerRound; ++frame) {
    if (!consecutive) {
      app.world.ballList = world.balls;
      app.world.timeScale = world.timeScale;
    }
    app.OnUserUpdate(frameTime);
  }
  const FrameProfile& profile = app.world.workspace().profile;
  const auto frames = static_cast<double>(profile.frames);
  const auto retested = static_cast<double>(app.world.contactLists.mispredictedBalls - retestedBefore);
  return {milliseconds(profile.frameNanoseconds) / frames,
          milliseconds(profile.motionNanoseconds) / frames,
          milliseconds(profile.contactNanoseconds) / frames,
          milliseconds(profile.responseNanoseconds) / frames,
          retested / static_cast<double>(profile.subSteps),
          static_cast<double>(lists.builds - buildsBefore) / frames,
          static_cast<double>(lists.fallbacks - fallbacksBefore) / frames};
}

// Sums over the timed sub-steps, ms. "First" is each code's first run over a sub-step's starting
// state (with that state in this core's caches, as the copy that sets it up leaves it), "warm" a
// run made again at once on the same state, its branches just seen.
struct WarmRound {
  double contactMs = 0;       // warm pass, every sub-step
  double firstContactMs = 0;  // first pass, every sub-step
  double responseMs = 0;
  double kernelMs = 0;  // warm kernel, on the sub-steps whose pass ended on its lists
  double kernelFirstMs = 0;
  double kernelContactMs = 0;  // the warm pass on those sub-steps
  double kernelFirstContactMs = 0;
};

// Whether the kernel's pairs and centres are bit for bit those of the fast pass.
bool sameBits(const std::vector<Ball>& kernelBalls, const std::vector<CollisionPair>& kernelPairs,
              const std::vector<Ball>& passBalls, const std::vector<CollisionPair>& passPairs) {
  if (kernelPairs.size() != passPairs.size() || kernelBalls.size() != passBalls.size()) return false;
  for (std::size_t i = 0; i < kernelPairs.size(); ++i) {
    if (kernelPairs[i].first - kernelBalls.data() != passPairs[i].first - passBalls.data() ||
        kernelPairs[i].second - kernelBalls.data() != passPairs[i].second - passBalls.data()) {
      return false;
    }
  }
  for (std::size_t i = 0; i < kernelBalls.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(kernelBalls[i].x) != std::bit_cast<std::uint32_t>(passBalls[i].x) ||
        std::bit_cast<std::uint32_t>(kernelBalls[i].y) != std::bit_cast<std::uint32_t>(passBalls[i].y)) {
      return false;
    }
  }
  return true;
}

// `frames` frames of the reference sub-step on this thread, one after the other from `start`. Each
// sub-step's contact pass and the one-by-one kernel on the lists that pass ended with are run on
// the same starting centres: first the pass, then the kernel (their first runs), then both again
// (warm), every run timed and each from a copy of the state the sub-step started from (the balls
// and the kept lists); the results are checked bit for bit against each other and a difference
// ends the run. Then every pair's response is timed in index order, on a copy of the velocities,
// before the reference step resolves them for real. A sub-step whose pass did not end on its
// lists (it finished on the grid) is left out of the kernel's figures and of the pass's figures
// that they are compared with.
WarmRound warmPasses(const BuildConfiguration& configuration, const BenchWorld& start, int frames = 1) {
  World world(configuration);
  world.ballList = start.balls;
  world.timeScale = start.timeScale;
  referenceFrame(world, FrameInput{}, frameTime);  // builds the lists, as the six-worker frames do
  world.ballList = start.balls;
  world.timeScale = start.timeScale;
  WarmRound round;
  std::vector<Ball> ballsBefore;
  ContactNeighbours listsBefore;
  SubStepScratch scratchBefore;
  std::vector<Ball> velocitiesBefore;
  std::vector<Ball> kernelBalls;
  std::vector<CollisionPair> kernelPairs;
  ContactNeighbours listsAfter;
  const auto timedPass = [&](World& w, std::vector<CollisionPair>& pairList) {
    w.ballList = ballsBefore;  // same size: the storage, and so every pair's pointers, stay
    w.contactLists = listsBefore;
    w.workspace().scratch = scratchBefore;
    pairList.clear();
    const auto contactStart = ProfileClock::now();
    contactPass(w, pairList);
    return milliseconds(nanosecondsSince(contactStart));
  };
  const auto timedKernel = [&](std::size_t pairs) {
    kernelBalls = ballsBefore;
    kernelPairs.clear();
    kernelPairs.reserve(pairs);
    const auto kernelStart = ProfileClock::now();
    oneByOneOnLists(kernelBalls, listsAfter, kernelPairs);
    return milliseconds(nanosecondsSince(kernelStart));
  };
  const auto timedContactPass = [&](World& w, std::vector<CollisionPair>& pairList) {
    ballsBefore = w.ballList;
    listsBefore = w.contactLists;
    scratchBefore = w.workspace().scratch;
    const double firstMs = timedPass(w, pairList);
    round.firstContactMs += firstMs;
    const bool onLists = w.contactLists.lastPassOnLists && !w.ballList.empty();
    double kernelFirstMs = 0;
    if (onLists) {
      listsAfter = w.contactLists;
      kernelFirstMs = timedKernel(pairList.size());
    }
    const double warmMs = timedPass(w, pairList);
    round.contactMs += warmMs;
    if (onLists) {
      const double kernelWarmMs = timedKernel(pairList.size());
      round.kernelFirstMs += kernelFirstMs;
      round.kernelMs += kernelWarmMs;
      round.kernelFirstContactMs += firstMs;
      round.kernelContactMs += warmMs;
      if (!sameBits(kernelBalls, kernelPairs, w.ballList, pairList)) {
        std::fprintf(stderr, "the one-by-one kernel and the contact pass disagree in %c\n", configuration.name);
        std::exit(1);
      }
    }
    velocitiesBefore = w.ballList;
    const auto responseStart = ProfileClock::now();
    for (std::size_t i = 0; i < pairList.size(); ++i) resolvePair(pairList, i);
    round.responseMs += milliseconds(nanosecondsSince(responseStart));
    w.ballList = velocitiesBefore;
  };
  for (int frame = 0; frame < frames; ++frame) {
    runFrame(
        world, FrameInput{}, frameTime,
        [&](World& stepped, const FrameInput& input, float elapsed) {
          referenceSubStep(stepped, input, elapsed, timedContactPass);
        },
        NoDrawing{});
  }
  const auto perFrame = static_cast<double>(frames);
  for (double* sum : {&round.contactMs, &round.firstContactMs, &round.responseMs, &round.kernelMs, &round.kernelFirstMs,
                      &round.kernelContactMs, &round.kernelFirstContactMs}) {
    *sum /= perFrame;
  }
  return round;
}

std::map<std::pair<char, WorldKind>, LimitFigures> limitResults;

// A table cell: the median, then the lowest and highest round in brackets.
void printCell(std::FILE* out, const Spread& s, const char* format) {
  std::fprintf(out, " ");
  std::fprintf(out, format, s.median);
  std::fprintf(out, " (");
  std::fprintf(out, format, s.lowest);
  std::fprintf(out, "–");
  std::fprintf(out, format, s.highest);
  std::fprintf(out, ") |");
}

}  // namespace

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  Spread spread;
  if (values.empty()) return spread;
  const std::size_t middle = values.size() / 2;
  spread.median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
  spread.lowest = values.front();
  spread.highest = values.back();
  return spread;
}

LimitFigures measureLimit(const BuildConfiguration& configuration, WorldKind kind, int rounds,
                          const WorldSettings& settings) {
  std::vector<double> floors, frames, motions, inFrame, warm, first, inOrder, workers, retested, builds, fallbacks,
      frameRatios, boundRatios, fs, kernels, kernelsFirst, kernelRatios, kernelFirstRatios;
  const bool consecutive = kind == WorldKind::moving;
  for (int round = 0; round < rounds; ++round) {
    const FrameRound empty =
        sixWorkerFrames(configuration, benchWorld(configuration, WorldKind::empty), settings, false);
    const FrameRound full = sixWorkerFrames(configuration, benchWorld(configuration, kind), settings, consecutive);
    const WarmRound passes =
        warmPasses(configuration, benchWorld(configuration, kind), consecutive ? framesPerRound : 1);
    floors.push_back(empty.frameMs);
    frames.push_back(full.frameMs);
    motions.push_back(full.motionMs);
    inFrame.push_back(full.contactMs);
    warm.push_back(passes.contactMs);
    first.push_back(passes.firstContactMs);
    inOrder.push_back(passes.responseMs);
    workers.push_back(full.responseMs - empty.responseMs);
    retested.push_back(full.retestedBalls);
    builds.push_back(full.buildsPerFrame);
    fallbacks.push_back(full.fallbacksPerFrame);
    frameRatios.push_back(full.frameMs / empty.frameMs);
    const double bounds = empty.frameMs + full.motionMs + passes.contactMs + passes.responseMs;
    boundRatios.push_back(bounds / empty.frameMs);
    fs.push_back(full.frameMs / bounds);
    if (passes.kernelMs > 0) {
      kernels.push_back(passes.kernelMs);
      kernelsFirst.push_back(passes.kernelFirstMs);
      kernelRatios.push_back(passes.kernelContactMs / passes.kernelMs);
      kernelFirstRatios.push_back(passes.kernelFirstContactMs / passes.kernelFirstMs);
    }
  }
  LimitFigures figures;
  figures.floorMs = spreadOf(floors);
  figures.frameMs = spreadOf(frames);
  figures.motionMs = spreadOf(motions);
  figures.inFrameContactMs = spreadOf(inFrame);
  figures.warmContactMs = spreadOf(warm);
  figures.firstContactMs = spreadOf(first);
  figures.responseInOrderMs = spreadOf(inOrder);
  figures.responseWorkersMs = spreadOf(workers);
  figures.retestedBalls = spreadOf(retested);
  figures.listBuildsPerFrame = spreadOf(builds);
  figures.gridFallbacksPerFrame = spreadOf(fallbacks);
  figures.frameOverFloor = spreadOf(frameRatios);
  figures.boundsOverFloor = spreadOf(boundRatios);
  figures.frameOverBounds = spreadOf(fs);
  figures.oneByOneKernelMs = spreadOf(kernels);
  figures.oneByOneKernelFirstMs = spreadOf(kernelsFirst);
  figures.contactOverKernel = spreadOf(kernelRatios);
  figures.firstContactOverFirstKernel = spreadOf(kernelFirstRatios);
  limitResults[{configuration.name, kind}] = figures;
  return figures;
}

void measureLimits(int rounds, const WorldSettings& settings) {
  for (const BuildConfiguration& configuration : allConfigurations) {
    for (const WorldKind kind : {WorldKind::settled, WorldKind::heavy, WorldKind::moving}) {
      if (!hasWorld(configuration.name, kind)) continue;
      const LimitFigures f = measureLimit(configuration, kind, rounds, settings);
      std::fprintf(stderr,
                   "limit %c/%s: F %.2f, contact / one-by-one kernel %.2f first runs, %.2f warm, frame / floor %.2f\n",
                   configuration.name, worldName(kind), f.frameOverBounds.median, f.firstContactOverFirstKernel.median,
                   f.contactOverKernel.median, f.frameOverFloor.median);
    }
  }
}

void printSettledFrames(const WorldSettings& settings, std::FILE* out) {
  constexpr int rounds = 5;  // of framesPerRound frames each: enough for a median, short enough to pair runs
  for (const BuildConfiguration& configuration : allConfigurations) {
    for (const WorldKind kind : {WorldKind::settled, WorldKind::moving}) {
      if (!hasWorld(configuration.name, kind)) continue;
      const bool consecutive = kind == WorldKind::moving;
      std::vector<double> frames, inFrame, warm, first;
      for (int round = 0; round < rounds; ++round) {
        const FrameRound full = sixWorkerFrames(configuration, benchWorld(configuration, kind), settings, consecutive);
        frames.push_back(full.frameMs);
        inFrame.push_back(full.contactMs);
        const WarmRound passes =
            warmPasses(configuration, benchWorld(configuration, kind), consecutive ? framesPerRound : 1);
        warm.push_back(passes.contactMs);
        first.push_back(passes.firstContactMs);
      }
      std::fprintf(out, "%s %c frame %.3f in-frame-contact %.3f warm-contact %.3f first-contact %.3f\n",
                   worldName(kind), configuration.name, spreadOf(frames).median, spreadOf(inFrame).median,
                   spreadOf(warm).median, spreadOf(first).median);
      std::fflush(out);
    }
  }
}

void printLimitTable(std::FILE* out) {
  if (limitResults.empty()) return;
  std::fprintf(
      out,
      "| conf. | world | F | contact / one-by-one kernel, first runs | warm repeats | one-by-one kernel ms, first "
      "runs | warm | floor ms | frame ms | motion | in-frame contact | first-run contact | warm contact | "
      "in-frame / warm | response in index order, 1 thread | response, 4 workers, above the empty world's | balls "
      "tested again / pass | list builds / frame | passes finished on the grid / frame | frame / floor | sum of bounds "
      "/ floor |\n");
  std::fprintf(out, "|---|---|");
  for (int column = 0; column < 19; ++column) std::fprintf(out, "---:|");
  std::fprintf(out, "\n");
  const auto cell = [out](const Spread& s, const char* format) { printCell(out, s, format); };
  for (const auto& [key, f] : limitResults) {
    std::fprintf(out, "| %c | %s |", key.first, worldName(key.second));
    cell(f.frameOverBounds, "%.2f");
    cell(f.firstContactOverFirstKernel, "%.2f");
    cell(f.contactOverKernel, "%.2f");
    cell(f.oneByOneKernelFirstMs, "%.3f");
    cell(f.oneByOneKernelMs, "%.3f");
    cell(f.floorMs, "%.2f");
    cell(f.frameMs, "%.2f");
    cell(f.motionMs, "%.2f");
    cell(f.inFrameContactMs, "%.2f");
    cell(f.firstContactMs, "%.2f");
    cell(f.warmContactMs, "%.2f");
    std::fprintf(out, " %.2f |", f.inFrameContactMs.median / f.warmContactMs.median);
    cell(f.responseInOrderMs, "%.2f");
    cell(f.responseWorkersMs, "%.2f");
    std::fprintf(out, " %.0f |", f.retestedBalls.median);
    cell(f.listBuildsPerFrame, "%.1f");
    cell(f.gridFallbacksPerFrame, "%.1f");
    cell(f.frameOverFloor, "%.2f");
    cell(f.boundsOverFloor, "%.2f");
    std::fprintf(out, "\n");
  }
}
