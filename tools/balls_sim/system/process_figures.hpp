#pragma once

#include <cstdint>

// The most memory the process has held in RAM so far, in KiB (-1 where the system cannot say):
// the peak resident set on POSIX, the peak working set on Windows.
// system/process_figures_posix.cpp and system/process_figures_windows.cpp.
std::int64_t peakMemoryKiB();
