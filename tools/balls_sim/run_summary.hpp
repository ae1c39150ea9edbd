#pragma once

#include <cstdint>
#include <string>

#include "sim/contact_method.hpp"

class BallPhysics;

// The few lines balls-sim prints after a run: what ran, how big the world got, the mean time
// of each pass per frame, the peak memory, the hash of the world at the end (the same on every
// platform and compiler for the same inputs) and whether this build fuses multiply-adds. Other
// tools read it for stress runs and comparisons, so each line is "name: value".
std::string formatRunSummary(const BallPhysics& app, ContactMethod method, std::int64_t peakMemoryKiB);

// One line of a text progress bar, e.g. "[#####               ]  25% frame 150/600".
std::string progressLine(std::uint64_t framesDone, std::uint64_t framesTotal);
