#pragma once

#include <cstdint>

#include "sim/world.hpp"

// What tells two builds of the simulation apart when they do not compute the same bits.

// FNV-1a over the number of balls, every field of every ball in list order (the bits of each
// float), the selection and the time scale: two runs agree on it only if they agree on the whole
// world, bit for bit.
std::uint64_t hashWorld(const World& world);

// Whether this build fuses a multiply and an add into one rounding. It computes a * b + c on
// values read at run time for which one rounding gives 2^-24 and two give 0. The simulation is
// compiled with the same flags, and its bits depend on two roundings.
bool multiplyAddIsFused();
