#pragma once

#include <array>
#include <atomic>

#include "tools/balls_sim/interruption.hpp"

// The temporaries registered with registerTemporary(), where a system's handler finds them to
// remove: slots that hold a name or null, read with plain loads, so that a signal handler or a
// fault's handler can walk them without a lock or the heap.
extern std::array<std::atomic<const char*>, temporaryCapacity> registeredTemporaries;
