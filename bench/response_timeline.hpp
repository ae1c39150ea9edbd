#pragma once

#include <cstdio>

#include "sim/world_settings.hpp"

// Where a sub-step's response phase spends its time, from the join of the contact worker to the
// join of the last response worker: the engine thread's own steps, each worker's start, its time
// to its first pair, its waits on the ranges below it, its work and the joins. Medians over every
// sub-step of `rounds` rounds of frames on the settled pile and on the empty world, per configuration,
// in worlds made with `settings`.
void printResponseTimelines(int rounds, const WorldSettings& settings, std::FILE* out);
