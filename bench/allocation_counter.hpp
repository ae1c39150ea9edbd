#pragma once

#include <cstdint>

// Every operator new of the process is counted, so that a benchmark can say how many allocations
// a frame makes: the pair list's growth and the thread starts, and nothing else.
std::uint64_t allocationCount();
