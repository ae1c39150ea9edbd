#include "bench/heavy_ball_sweep.hpp"

#include <array>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/ball_physics.hpp"
#include "bench/bench_states.hpp"
#include "bench/limit_figures.hpp"
#include "sim/world_workspace.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;
constexpr std::array<std::int32_t, 6> heavyCounts = {0, 5, 10, 20, 40, 80};
constexpr std::int32_t framesBetweenDrops = 8;
constexpr std::int32_t restFrames = 300;  // after the last drop, before the world is saved
constexpr int blocks = 5;
constexpr int framesPerBlock = 20;

std::string sweepPath(const std::string& directory, char configuration, std::int32_t heavy) {
  return directory + "/heavy-sweep-" + configuration + "-" + std::to_string(heavy) + ".bin";
}

// The saved worlds of one configuration, read or made.
std::vector<BenchWorld> sweepWorlds(const BuildConfiguration& configuration, const std::string& directory) {
  std::vector<BenchWorld> saved(heavyCounts.size());
  bool read = true;
  for (std::size_t i = 0; i < heavyCounts.size(); ++i) {
    read = read && readBenchWorld(sweepPath(directory, configuration.name, heavyCounts[i]), saved[i]);
  }
  if (read) return saved;
  BenchWorld dropping = benchWorld(configuration, WorldKind::settled);
  std::int32_t dropped = 0;
  for (std::size_t i = 0; i < heavyCounts.size(); ++i) {
    const std::int32_t more = heavyCounts[i] - dropped;
    std::vector<std::int32_t> xFrames;
    for (std::int32_t drop = 0; drop < more; ++drop) xFrames.push_back(drop * framesBetweenDrops);
    advance(configuration, dropping.balls, dropping.timeScale, more * framesBetweenDrops, xFrames);
    dropped = heavyCounts[i];
    saved[i] = dropping;
    advance(configuration, saved[i].balls, saved[i].timeScale, restFrames);
    writeBenchWorld(sweepPath(directory, configuration.name, heavyCounts[i]), saved[i]);
  }
  return saved;
}

struct SweepRow {
  double balls = 0;
  double frameMs = 0;
  double contactMs = 0;
  double buildsPerFrame = 0;
  double fallbacksPerFrame = 0;
};

SweepRow timeFrom(const BuildConfiguration& configuration, const BenchWorld& world, const WorldSettings& settings) {
  BallPhysics app(configuration, settings);
  constructEngine(app, configuration);
  app.world.ballList = world.balls;
  app.world.timeScale = world.timeScale;
  app.OnUserUpdate(frameTime);  // grows the scratch storage, builds the neighbour lists
  std::vector<double> frames, contacts;
  const ContactNeighbours& lists = app.world.contactLists;
  const std::uint64_t buildsBefore = lists.builds;
  const std::uint64_t fallbacksBefore = lists.fallbacks;
  for (int block = 0; block < blocks; ++block) {
    FrameProfile& profile = app.world.workspace().profile;
    profile = FrameProfile{};
    for (int frame = 0; frame < framesPerBlock; ++frame) app.OnUserUpdate(frameTime);
    frames.push_back(static_cast<double>(profile.frameNanoseconds) / 1.0e6 / framesPerBlock);
    contacts.push_back(static_cast<double>(profile.contactNanoseconds) / 1.0e6 / framesPerBlock);
  }
  constexpr double timed = blocks * framesPerBlock;
  return {static_cast<double>(world.balls.size()), spreadOf(frames).median, spreadOf(contacts).median,
          static_cast<double>(lists.builds - buildsBefore) / timed,
          static_cast<double>(lists.fallbacks - fallbacksBefore) / timed};
}

}  // namespace

void sweepFrameAgainstHeavyBalls(const std::string& directory, const WorldSettings& settings, std::FILE* out) {
  std::map<char, std::vector<BenchWorld>> worlds;
  std::mutex worldsMutex;
  std::vector<std::thread> makers;
  for (const BuildConfiguration& configuration : allConfigurations) {
    makers.emplace_back([&configuration, &directory, &worlds, &worldsMutex] {
      std::vector<BenchWorld> made = sweepWorlds(configuration, directory);
      std::lock_guard lock(worldsMutex);
      worlds[configuration.name] = std::move(made);
    });
  }
  for (std::thread& maker : makers) maker.join();
  std::fprintf(
      out,
      "| conf. | heavy balls | balls | frame ms | in-frame contact ms | list builds / frame | passes finished on "
      "the grid / frame |\n");
  std::fprintf(out, "|---|---:|---:|---:|---:|---:|---:|\n");
  for (const BuildConfiguration& configuration : allConfigurations) {
    for (std::size_t i = 0; i < heavyCounts.size(); ++i) {
      const SweepRow row = timeFrom(configuration, worlds[configuration.name][i], settings);
      std::fprintf(out, "| %c | %d | %.0f | %.2f | %.2f | %.2f | %.2f |\n", configuration.name, heavyCounts[i],
                   row.balls, row.frameMs, row.contactMs, row.buildsPerFrame, row.fallbacksPerFrame);
      std::fflush(out);
    }
  }
}
