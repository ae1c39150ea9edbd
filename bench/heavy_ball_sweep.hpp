#pragma once

#include <cstdio>
#include <string>

#include "sim/world_settings.hpp"

// Frame time against the number of heavy balls: for every configuration, heavy balls dropped into
// its settled pile, one every eight frames; 300 frames after the k-th drop (k = 0, 5, 10, 20, 40,
// 80) the world is saved, and frames of the program's own update are timed one after the other from
// there, in blocks. A table row per configuration and k: the median block's frame and in-frame
// contact time, and the list builds and passes finished on the grid per frame. The saved worlds are
// kept in `directory` by configuration and k alone, not by executable: every build gives them the
// same bits, so that two builds run in turn time the same worlds.
void sweepFrameAgainstHeavyBalls(const std::string& directory, const WorldSettings& settings, std::FILE* out);
