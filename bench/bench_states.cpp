#include "bench/bench_states.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include "scene/starting_field.hpp"
#include "sim/reference_step.hpp"

namespace {

constexpr float frameTime = 1.0f / 60.0f;    // seconds: a 60 Hz display
constexpr std::int32_t settleFrames = 1500;  // the pile is at rest well before this
constexpr std::int32_t heavyBalls = 12;
constexpr std::int32_t framesBetweenDrops = 2;  // X down one frame, up the next
constexpr std::int32_t landingFrames = 300;     // for the last heavy ball to fall and sink in
constexpr std::int32_t movingHeavyBalls = 80;
constexpr std::int32_t framesBetweenMovingDrops = 8;  // X down one frame, up the next, then six frames of rest
constexpr std::int32_t movingFrames = 300;            // after the last drop: the pile still creeps then

// 64-bit FNV-1a: each byte is XORed in before the multiplication, and the cast keeps bytes above
// 127 from being sign-extended.
struct Fnv1a {
  std::uint64_t value = 14695981039346656037ull;
  void add(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      value ^= static_cast<unsigned char>(bytes[i]);
      value *= 1099511628211ull;
    }
  }
};

// Any change to the simulation changes the executable, and with it the key of the cache.
std::uint64_t executableKey() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Fnv1a hash;
  hash.add(bytes.data(), bytes.size());
  return hash.value;
}

// Only the key is written in hexadecimal: configuration A, settled, key 31 gives
// "world-A-settled-1f.bin" in the directory.
std::string cachePath(const std::string& directory, char configuration, WorldKind kind, std::uint64_t key) {
  std::ostringstream path;
  path << directory << "/world-" << configuration << "-" << worldName(kind) << "-" << std::hex << key << ".bin";
  return path.str();
}

std::map<std::pair<char, WorldKind>, BenchWorld> worlds;
std::mutex worldsMutex;

void makeWorldsOf(const BuildConfiguration& configuration, const std::string& directory, std::uint64_t key) {
  std::map<WorldKind, BenchWorld> made;
  bool cached = true;
  const bool moving = hasWorld(configuration.name, WorldKind::moving);
  for (const WorldKind kind : allWorldKinds) {
    cached = cached && readBenchWorld(cachePath(directory, configuration.name, kind, key), made[kind]);
  }
  if (moving)
    cached = cached &&
             readBenchWorld(cachePath(directory, configuration.name, WorldKind::moving, key), made[WorldKind::moving]);
  if (!cached) {
    BenchWorld start;
    appendStartingField(start.balls, configuration);
    start.timeScale = 1.0f;
    BenchWorld settled = start;
    advance(configuration, settled.balls, settled.timeScale, settleFrames);
    BenchWorld heavy = settled;
    std::vector<std::int32_t> xFrames;
    for (std::int32_t i = 0; i < heavyBalls; ++i) xFrames.push_back(i * framesBetweenDrops);
    advance(configuration, heavy.balls, heavy.timeScale, heavyBalls * framesBetweenDrops + landingFrames, xFrames);
    made = {{WorldKind::start, start},
            {WorldKind::settled, settled},
            {WorldKind::heavy, heavy},
            {WorldKind::empty, BenchWorld{}}};
    if (moving) {
      BenchWorld creeping = settled;
      xFrames.clear();
      for (std::int32_t i = 0; i < movingHeavyBalls; ++i) xFrames.push_back(i * framesBetweenMovingDrops);
      advance(configuration, creeping.balls, creeping.timeScale,
              movingHeavyBalls * framesBetweenMovingDrops + movingFrames, xFrames);
      made[WorldKind::moving] = creeping;
    }
    for (const auto& [kind, world] : made) writeBenchWorld(cachePath(directory, configuration.name, kind, key), world);
  }
  std::lock_guard lock(worldsMutex);
  for (auto& [kind, world] : made) worlds[{configuration.name, kind}] = std::move(world);
}

}  // namespace

const char* worldName(WorldKind kind) {
  switch (kind) {
    case WorldKind::start: return "start";
    case WorldKind::settled: return "settled";
    case WorldKind::heavy: return "heavy";
    case WorldKind::empty: return "empty";
    case WorldKind::moving: return "moving";
  }
  return "?";
}

bool hasWorld(char configuration, WorldKind kind) {
  if (kind != WorldKind::moving) return true;
  return std::string_view(movingWorldConfigurations).find(configuration) != std::string_view::npos;
}

void advance(const BuildConfiguration& configuration, std::vector<Ball>& balls, float& timeScale, std::int32_t frames,
             const std::vector<std::int32_t>& xFrames) {
  // The reference sub-steps: the response workers are bound to give the result of the pairs in
  // index order, so this is the program's world, without its threads.
  World world(configuration);
  world.ballList = std::move(balls);
  world.timeScale = timeScale;
  bool dropWasDown = false;
  for (std::int32_t frame = 0; frame < frames; ++frame) {
    // X (dropHeavyBall) goes down in each of its frames and up in the next, the pointer rests at (0, 0).
    const bool dropDown = std::find(xFrames.begin(), xFrames.end(), frame) != xFrames.end();
    FrameInput input;
    input.dropHeavyBall = ButtonState{dropDown && !dropWasDown, !dropDown && dropWasDown, dropDown};
    dropWasDown = dropDown;
    referenceFrame(world, input, frameTime);
  }
  balls = std::move(world.ballList);
  timeScale = world.timeScale;
}

void makeWorlds(const std::string& cacheDirectory) {
  const std::uint64_t key = executableKey();
  std::vector<std::thread> makers;
  for (const BuildConfiguration& configuration : allConfigurations) {
    // The directory is captured by reference, which holds because the threads are joined before
    // this function returns.
    makers.emplace_back([&configuration, &cacheDirectory, key] { makeWorldsOf(configuration, cacheDirectory, key); });
  }
  for (std::thread& maker : makers) maker.join();
}

const BenchWorld& benchWorld(const BuildConfiguration& configuration, WorldKind kind) {
  // at() throws for a world that was never made, rather than adding an empty one.
  return worlds.at({configuration.name, kind});
}

bool readBenchWorld(const std::string& path, BenchWorld& world) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::uint64_t count = 0;
  in.read(reinterpret_cast<char*>(&count), sizeof count);
  in.read(reinterpret_cast<char*>(&world.timeScale), sizeof world.timeScale);
  world.balls.resize(count);
  in.read(reinterpret_cast<char*>(world.balls.data()), static_cast<std::streamsize>(count * sizeof(Ball)));
  return static_cast<bool>(in);
}

void writeBenchWorld(const std::string& path, const BenchWorld& world) {
  std::ofstream out(path, std::ios::binary);
  const std::uint64_t count = world.balls.size();
  out.write(reinterpret_cast<const char*>(&count), sizeof count);
  out.write(reinterpret_cast<const char*>(&world.timeScale), sizeof world.timeScale);
  out.write(reinterpret_cast<const char*>(world.balls.data()), static_cast<std::streamsize>(count * sizeof(Ball)));
}
