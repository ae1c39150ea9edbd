#include <sys/resource.h>

#include "tools/balls_sim/system/process_figures.hpp"

std::int64_t peakMemoryKiB() {
  rusage usage{};
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return -1;
  return usage.ru_maxrss;  // Linux reports kibibytes
}
