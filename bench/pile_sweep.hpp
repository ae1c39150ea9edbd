#pragma once

#include <string>

// Frame time against the number of balls: for every configuration, piles of more and more rows
// of its base-radius balls resting on the floor, until a frame passes 50 ms or the screen is full.
// Writes one block per configuration ("balls frame-ms" lines) for gnuplot to `path`.
void sweepFrameAgainstBalls(const std::string& path);
