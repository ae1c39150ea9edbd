#pragma once

#include <cstdio>
#include <vector>

#include "bench/bench_states.hpp"
#include "config/build_configuration.hpp"
#include "sim/world_settings.hpp"

// What one configuration's frame costs against what its parts cost at best, each figure the median
// of several rounds made in the same run, with the lowest and highest round, so that one busy
// moment of the machine does not write the table. A round makes every figure once, one after
// the other, so that a busy stretch falls on all of them alike.
struct Spread {
  double median = 0;
  double lowest = 0;
  double highest = 0;
};

// The median, lowest and highest of `values` (all 0 when there are none).
Spread spreadOf(std::vector<double> values);

struct LimitFigures {
  Spread floorMs;            // a frame of the empty world: six thread starts and joins per sub-step
  Spread frameMs;            // a frame of this world, six workers per sub-step
  Spread motionMs;           // the integration worker's own time, per frame
  Spread inFrameContactMs;   // the contact worker's own time in those frames, after its wait for the motion
  Spread firstContactMs;     // the same passes on one thread, on a copy of the same state: each one's first run
  Spread warmContactMs;      // and run again at once
  Spread responseInOrderMs;  // every pair's response in index order on one thread, after that pass
  // The four response workers in the frames, from the first start to the last join, less the same
  // in the empty world's frames: the starts and joins are the floor's.
  Spread responseWorkersMs;
  Spread retestedBalls;          // per contact pass in the frames: balls whose predicted tests were made again
  Spread listBuildsPerFrame;     // in the frames: builds of the neighbour lists
  Spread gridFallbacksPerFrame;  // in the frames: passes that left the lists and finished on the grid
  Spread frameOverFloor;
  Spread boundsOverFloor;  // (floor + motion + warm contact + response in index order) / floor
  // F = frame / (floor + motion + warm contact + response in index order): what the frame pays
  // beyond each pass at its warm one-thread cost within the floor of six thread starts and joins.
  // Unlike frame / floor it does not move with what a thread start costs on the machine.
  Spread frameOverBounds;
  // The plainest exact pass on the same lists (bench/one_by_one_kernel.hpp), timed as the pass
  // is, first runs and warm repeats, on the same states, and checked against it bit for bit.
  Spread oneByOneKernelFirstMs;
  Spread oneByOneKernelMs;  // warm repeats
  Spread firstContactOverFirstKernel;
  Spread contactOverKernel;  // warm repeats
};

// `rounds` rounds on `kind`, every figure per frame of 1/60 s; the program's frames in worlds made
// with `settings`.
LimitFigures measureLimit(const BuildConfiguration& configuration, WorldKind kind, int rounds,
                          const WorldSettings& settings);

// The table of docs/speed.md's frame against its bounds, one row per configuration and world measured.
void printLimitTable(std::FILE* out);

// A line per configuration and world (the settled pile, and the moving world where there is one)
// with the frame, in-frame contact, warm contact pass and first-run contact pass (ms per frame of
// 1/60 s, medians of a few rounds): short, so that two builds can be run in turn.
void printSettledFrames(const WorldSettings& settings, std::FILE* out);

// Measures every configuration on the settled pile, the pile with heavy balls and the moving world.
void measureLimits(int rounds, const WorldSettings& settings);
