#include "bench/response_timeline.hpp"

#include <algorithm>
#include <vector>

#include "app/ball_physics.hpp"
#include "bench/bench_states.hpp"
#include "sim/response_phase_times.hpp"
#include "sim/world_workspace.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr int framesPerRound = 4;  // frames from the same world per round, after one that grows the storage

// The sub-steps of `rounds` rounds of frames of the program's own update on `kind`.
std::vector<ResponseSubStepTimes> timedSubSteps(const BuildConfiguration& configuration, WorldKind kind, int rounds,
                                                const WorldSettings& settings, double& frameMs) {
  std::int64_t frameNanoseconds = 0;
  std::uint64_t frames = 0;
  const BenchWorld& world = benchWorld(configuration, kind);
  ResponseTimeline timeline;
  timeline.subSteps.reserve(static_cast<std::size_t>(rounds * (framesPerRound + 1) * configuration.subStepCount));
  for (int round = 0; round < rounds; ++round) {
    BallPhysics app(configuration, settings);
    constructEngine(app, configuration);
    app.world.ballList = world.balls;
    app.world.timeScale = world.timeScale;
    app.OnUserUpdate(frameTime);
    app.world.workspace().responseTimeline = &timeline;
    app.world.workspace().profile = FrameProfile{};
    for (int frame = 0; frame < framesPerRound; ++frame) {
      app.world.ballList = world.balls;
      app.world.timeScale = world.timeScale;
      app.OnUserUpdate(frameTime);
    }
    frameNanoseconds += app.world.workspace().profile.frameNanoseconds;
    frames += app.world.workspace().profile.frames;
  }
  frameMs = frames == 0 ? 0 : static_cast<double>(frameNanoseconds) / 1.0e6 / static_cast<double>(frames);
  return timeline.subSteps;
}

// The measure must return nanoseconds, which are divided by 1000 here. For an even count the upper
// middle value is taken: of four values, the third smallest. An empty list gives 0 before anything
// is indexed.
template <class Measure>
double medianMicroseconds(const std::vector<ResponseSubStepTimes>& subSteps, Measure measure) {
  std::vector<double> values;
  values.reserve(subSteps.size());
  for (const ResponseSubStepTimes& times : subSteps) values.push_back(static_cast<double>(measure(times)) / 1000.0);
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

}  // namespace

void printResponseTimelines(int rounds, const WorldSettings& settings, std::FILE* out) {
  std::fprintf(out,
               "| conf. | world | pairs | worker | start asked | start's cost to the engine thread | start latency | "
               "entered | to first pair | first sweep | set aside | waiting | work | done | joined |\n");
  std::fprintf(out, "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const BuildConfiguration& configuration : allConfigurations) {
    for (const WorldKind kind : {WorldKind::settled, WorldKind::empty}) {
      double frameMs = 0;
      const std::vector<ResponseSubStepTimes> subSteps = timedSubSteps(configuration, kind, rounds, settings, frameMs);
      const auto median = [&subSteps](auto measure) { return medianMicroseconds(subSteps, measure); };
      const double pairs = median([](const ResponseSubStepTimes& t) {
        std::int64_t sum = 0;
        for (const ResponseWorkerTimes& w : t.workers) sum += w.pairs;
        return sum * 1000;
      });
      double phaseSum = 0;
      for (const ResponseSubStepTimes& t : subSteps) phaseSum += static_cast<double>(t.joined[3]) / 1000.0;
      const double phaseMean = subSteps.empty() ? 0 : phaseSum / static_cast<double>(subSteps.size());
      std::fprintf(
          out,
          "| %c | %s | %.0f | engine | integration joined %.1f, prepared %.1f | frame %.2f ms | | | | | | | | %.1f "
          "(mean) | %.1f |\n",
          configuration.name, worldName(kind), pairs,
          median([](const ResponseSubStepTimes& t) { return t.integrationJoined; }),
          median([](const ResponseSubStepTimes& t) { return t.prepared; }), frameMs, phaseMean,
          median([](const ResponseSubStepTimes& t) { return t.joined[3]; }));
      for (std::size_t j = 0; j < responseWorkerCount; ++j) {
        const auto of = [j](auto field) {
          return [j, field](const ResponseSubStepTimes& t) { return field(t.workers[j]); };
        };
        std::fprintf(
            out, "| %c | %s | | %zu | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %.1f | %.1f | %.1f | %.1f |\n",
            configuration.name, worldName(kind), j,
            median(of([](const ResponseWorkerTimes& w) { return w.startCalled; })),
            median(of([](const ResponseWorkerTimes& w) { return w.startReturned - w.startCalled; })),
            median(of([](const ResponseWorkerTimes& w) { return w.entered - w.startCalled; })),
            median(of([](const ResponseWorkerTimes& w) { return w.entered; })),
            median(of([](const ResponseWorkerTimes& w) { return w.firstPair - w.entered; })),
            median(of([](const ResponseWorkerTimes& w) { return w.firstSweep - w.entered; })),
            median(of([](const ResponseWorkerTimes& w) { return std::int64_t{w.setAside} * 1000; })),
            median(of([](const ResponseWorkerTimes& w) { return w.waiting; })),
            median(of([](const ResponseWorkerTimes& w) { return w.done - w.entered - w.waiting; })),
            median(of([](const ResponseWorkerTimes& w) { return w.done; })),
            median([j](const ResponseSubStepTimes& t) { return t.joined[j]; }));
      }
    }
  }
}
