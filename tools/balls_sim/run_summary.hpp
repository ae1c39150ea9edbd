#pragma once

#include <cstdint>
#include <string>

#include "sim/contact_method.hpp"
#include "tools/balls_sim/replay_header.hpp"

class BallPhysics;

// The few lines balls-sim prints after a run: what ran, how big the world got, the mean time
// of each pass per frame, the peak memory, the hash of the world at the end (the same on every
// platform and compiler for the same inputs) and whether this build fuses multiply-adds. Other
// tools read it for stress runs and comparisons, so each line is "name: value".
std::string formatRunSummary(const BallPhysics& app, ContactMethod method, std::int64_t peakMemoryKiB);

// The line that follows the summary of a replay's run: the hash its header names, and whether it
// is this run's (compared only when the run ran the header's frames).
std::string formatReplayCheck(const ReplayHeader& header, std::uint64_t framesRun, std::uint64_t worldHash);

// One line of a text progress bar, e.g. "[#####               ]  25% frame 150/600".
std::string progressLine(std::uint64_t framesDone, std::uint64_t framesTotal);
