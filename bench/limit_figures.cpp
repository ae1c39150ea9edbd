#include "bench/limit_figures.hpp"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/ball_physics.hpp"
#include "sim/contact_kernel.hpp"
#include "sim/contact_neighbours.hpp"
#include "sim/contact_pass.hpp"
#include "sim/reference_step.hpp"
#include "sim/response_pass.hpp"
#include "sim/world_workspace.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr int framesPerRound = 4;  // frames of the six-worker step per round; their mean is the round's figure

double milliseconds(std::int64_t nanoseconds) { return static_cast<double>(nanoseconds) / 1.0e6; }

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

struct FrameRound {
  double frameMs = 0;
  double motionMs = 0;
  double contactMs = 0;
  double responseMs = 0;
  double retestedBalls = 0;
};

// Frames of the program's own update, each from the same world, after one frame that grows the
// scratch storage and builds the neighbour lists.
FrameRound sixWorkerFrames(const BuildConfiguration& configuration, const BenchWorld& world,
                           const WorldSettings& settings) {
  BallPhysics app(configuration, settings);
  constructEngine(app, configuration);
  app.world.ballList = world.balls;
  app.world.timeScale = world.timeScale;
  app.OnUserUpdate(frameTime);
  app.world.workspace().profile = FrameProfile{};
  const std::uint64_t retestedBefore = app.world.contactLists.mispredictedBalls;
  for (int frame = 0; frame < framesPerRound; ++frame) {
    app.world.ballList = world.balls;
    app.world.timeScale = world.timeScale;
    app.OnUserUpdate(frameTime);
  }
  const FrameProfile& profile = app.world.workspace().profile;
  const auto frames = static_cast<double>(profile.frames);
  const auto retested = static_cast<double>(app.world.contactLists.mispredictedBalls - retestedBefore);
  return {milliseconds(profile.frameNanoseconds) / frames, milliseconds(profile.motionNanoseconds) / frames,
          milliseconds(profile.contactNanoseconds) / frames, milliseconds(profile.responseNanoseconds) / frames,
          retested / static_cast<double>(profile.subSteps)};
}

struct WarmRound {
  double contactMs = 0;
  double responseMs = 0;
  double kernelMs = 0;
  double kernelContactMs = 0;  // the warm pass on the sub-steps the kernel was timed on
};

// The simplest exact contact pass on the neighbour lists: ball after ball in index order, each
// against its list, with the double loop's own test. While the lists hold it gives the pairs and
// centres of the double loop, and so of the fast pass.
void oneByOneOnLists(std::vector<Ball>& balls, const ContactNeighbours& lists, std::vector<CollisionPair>& pairList) {
  const auto count = static_cast<std::uint32_t>(balls.size());
  for (std::uint32_t p = 0; p < count; ++p) {
    for (std::uint32_t k = lists.start[p]; k < lists.start[p + 1]; ++k) {
      testAndSeparate(balls[p], balls[lists.balls[k]], pairList);
    }
  }
}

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

// One frame of the reference sub-step on this thread. Each sub-step's contact pass is made once,
// then made again at once on a copy of the state it started from (the balls and the kept lists)
// and timed: the pass with its data in this core's caches and its branches just seen. Then every
// pair's response is timed in index order, on a copy of the velocities, before the reference
// step resolves them for real. The one-by-one kernel is timed on the same starting centres and
// the lists the pass ran on, twice in a row as the pass is, and its result checked against the
// pass's; a difference ends the run. A sub-step whose pass left the lists (a ball left its skin)
// is left out of the kernel's figure and of the pass's figure that it is compared with.
WarmRound warmPasses(const BuildConfiguration& configuration, const BenchWorld& start) {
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
  const auto timedContactPass = [&](World& w, std::vector<CollisionPair>& pairList) {
    ballsBefore = w.ballList;
    listsBefore = w.contactLists;
    scratchBefore = w.workspace().scratch;
    std::vector<CollisionPair> firstPairs;
    contactPass(w, firstPairs);
    w.ballList = ballsBefore;  // same size: the storage, and so every pair's pointers, stay
    w.contactLists = listsBefore;
    w.workspace().scratch = scratchBefore;
    const auto contactStart = ProfileClock::now();
    contactPass(w, pairList);
    const double contactMs = milliseconds(nanosecondsSince(contactStart));
    round.contactMs += contactMs;
    const ContactNeighbours& lists = w.contactLists;
    if (lists.valid && !w.ballList.empty()) {
      round.kernelContactMs += contactMs;
      for (int time = 0; time < 2; ++time) {
        kernelBalls = ballsBefore;
        kernelPairs.clear();
        kernelPairs.reserve(pairList.size());
        const auto kernelStart = ProfileClock::now();
        oneByOneOnLists(kernelBalls, lists, kernelPairs);
        if (time == 1) round.kernelMs += milliseconds(nanosecondsSince(kernelStart));
      }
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
  runFrame(
      world, FrameInput{}, frameTime,
      [&](World& stepped, const FrameInput& input, float elapsed) {
        referenceSubStep(stepped, input, elapsed, timedContactPass);
      },
      NoDrawing{});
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

LimitFigures measureLimit(const BuildConfiguration& configuration, WorldKind kind, int rounds,
                          const WorldSettings& settings) {
  std::vector<double> floors, frames, motions, inFrame, warm, inOrder, workers, retested, frameRatios, boundRatios, fs,
      kernels, kernelRatios;
  for (int round = 0; round < rounds; ++round) {
    const FrameRound empty = sixWorkerFrames(configuration, benchWorld(configuration, WorldKind::empty), settings);
    const FrameRound full = sixWorkerFrames(configuration, benchWorld(configuration, kind), settings);
    const WarmRound passes = warmPasses(configuration, benchWorld(configuration, kind));
    floors.push_back(empty.frameMs);
    frames.push_back(full.frameMs);
    motions.push_back(full.motionMs);
    inFrame.push_back(full.contactMs);
    warm.push_back(passes.contactMs);
    inOrder.push_back(passes.responseMs);
    workers.push_back(full.responseMs - empty.responseMs);
    retested.push_back(full.retestedBalls);
    frameRatios.push_back(full.frameMs / empty.frameMs);
    const double bounds = empty.frameMs + full.motionMs + passes.contactMs + passes.responseMs;
    boundRatios.push_back(bounds / empty.frameMs);
    fs.push_back(full.frameMs / bounds);
    kernels.push_back(passes.kernelMs);
    kernelRatios.push_back(passes.kernelContactMs / passes.kernelMs);
  }
  LimitFigures figures{spreadOf(floors),      spreadOf(frames),      spreadOf(motions), spreadOf(inFrame),
                       spreadOf(warm),        spreadOf(inOrder),     spreadOf(workers), spreadOf(retested),
                       spreadOf(frameRatios), spreadOf(boundRatios), spreadOf(fs),      spreadOf(kernels),
                       spreadOf(kernelRatios)};
  limitResults[{configuration.name, kind}] = figures;
  return figures;
}

void measureLimits(int rounds, const WorldSettings& settings) {
  for (const BuildConfiguration& configuration : allConfigurations) {
    for (const WorldKind kind : {WorldKind::settled, WorldKind::heavy}) {
      const LimitFigures f = measureLimit(configuration, kind, rounds, settings);
      std::fprintf(stderr, "limit %c/%s: F %.2f, warm contact / one-by-one kernel %.2f, frame / floor %.2f\n",
                   configuration.name, worldName(kind), f.frameOverBounds.median, f.contactOverKernel.median,
                   f.frameOverFloor.median);
    }
  }
}

void printSettledFrames(const WorldSettings& settings, std::FILE* out) {
  constexpr int rounds = 5;  // of framesPerRound frames each: enough for a median, short enough to pair runs
  for (const BuildConfiguration& configuration : allConfigurations) {
    std::vector<double> frames, inFrame, warm;
    for (int round = 0; round < rounds; ++round) {
      const FrameRound full = sixWorkerFrames(configuration, benchWorld(configuration, WorldKind::settled), settings);
      frames.push_back(full.frameMs);
      inFrame.push_back(full.contactMs);
      warm.push_back(warmPasses(configuration, benchWorld(configuration, WorldKind::settled)).contactMs);
    }
    std::fprintf(out, "settled %c frame %.3f in-frame-contact %.3f warm-contact %.3f\n", configuration.name,
                 spreadOf(frames).median, spreadOf(inFrame).median, spreadOf(warm).median);
  }
}

void printLimitTable(std::FILE* out) {
  if (limitResults.empty()) return;
  std::fprintf(
      out,
      "| conf. | world | F | warm contact / one-by-one kernel | one-by-one kernel | floor ms | frame ms | motion | "
      "in-frame contact | warm contact | in-frame / warm | response in index order, 1 thread | response, 4 workers, "
      "above the empty world's | balls tested again / pass | frame / floor | sum of bounds / floor |\n");
  std::fprintf(out, "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  const auto cell = [out](const Spread& s, const char* format) { printCell(out, s, format); };
  for (const auto& [key, f] : limitResults) {
    std::fprintf(out, "| %c | %s |", key.first, worldName(key.second));
    cell(f.frameOverBounds, "%.2f");
    cell(f.contactOverKernel, "%.2f");
    cell(f.oneByOneKernelMs, "%.2f");
    cell(f.floorMs, "%.2f");
    cell(f.frameMs, "%.2f");
    cell(f.motionMs, "%.2f");
    cell(f.inFrameContactMs, "%.2f");
    cell(f.warmContactMs, "%.2f");
    std::fprintf(out, " %.2f |", f.inFrameContactMs.median / f.warmContactMs.median);
    cell(f.responseInOrderMs, "%.2f");
    cell(f.responseWorkersMs, "%.2f");
    std::fprintf(out, " %.0f |", f.retestedBalls.median);
    cell(f.frameOverFloor, "%.2f");
    cell(f.boundsOverFloor, "%.2f");
    std::fprintf(out, "\n");
  }
}
