#pragma once

#include <cstdint>

// The number of operator new calls the program has made so far. Linking allocation_count.cpp
// replaces the global operator new and delete to count them.
std::uint64_t allocationCount();
