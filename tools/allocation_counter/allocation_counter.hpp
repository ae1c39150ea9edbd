#pragma once

#include <cstdint>

// The number of operator new calls the program has made so far. A program that links the object
// library balls_allocation_counter has the global operator new and delete replaced to count them,
// so that a benchmark or a test can say how many allocations a frame makes.
std::uint64_t allocationCount();
