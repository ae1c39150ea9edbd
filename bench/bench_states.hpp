#pragma once

#include <string>
#include <vector>

#include "config/build_configuration.hpp"
#include "sim/ball.hpp"

// The worlds the benchmarks time, made once per run (or read from a cache written by an earlier
// run of the same executable).
enum class WorldKind {
  start,    // the starting field, before its first frame
  settled,  // the pile after 1,500 frames of 1/60 s
  heavy,    // the settled pile with twelve heavy balls dropped into it, after they have landed
  empty,    // no balls: what the six workers per sub-step cost by themselves
  // The settled pile with eighty heavy balls dropped into it, one every eight frames, saved 300
  // frames after the last drop while the pile still creeps; stepped on from there frame after
  // frame. Made for the configurations of movingWorldConfigurations only: it takes the longest to make.
  moving,
};

// The worlds every configuration has.
inline constexpr WorldKind allWorldKinds[] = {WorldKind::start, WorldKind::settled, WorldKind::heavy, WorldKind::empty};
inline constexpr const char* movingWorldConfigurations = "AD";

// Whether `kind` is made for the configuration named `configuration`.
bool hasWorld(char configuration, WorldKind kind);

const char* worldName(WorldKind kind);

struct BenchWorld {
  std::vector<Ball> balls;
  float timeScale = 0.12f;  // 1.0 for the starting field: the program's first frame uses it
};

// Makes (or reads from `cacheDirectory`) every world of every configuration, the configurations
// side by side on threads of their own.
void makeWorlds(const std::string& cacheDirectory);

const BenchWorld& benchWorld(const BuildConfiguration& configuration, WorldKind kind);

// A world saved to `path`, and read back: false when the file is missing or short.
void writeBenchWorld(const std::string& path, const BenchWorld& world);
bool readBenchWorld(const std::string& path, BenchWorld& world);

// Runs `frames` frames of 1/60 s over `balls` with the passes one after the other on this thread
// (the result is bit for bit that of the program's frame update); X is pressed on the frames in
// `xFrames`.
void advance(const BuildConfiguration& configuration, std::vector<Ball>& balls, float& timeScale, std::int32_t frames,
             const std::vector<std::int32_t>& xFrames = {});
