#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "tools/balls_sim/system/process_figures.hpp"

std::int64_t peakMemoryKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters))) return -1;
  return static_cast<std::int64_t>(counters.PeakWorkingSetSize / 1024);
}
