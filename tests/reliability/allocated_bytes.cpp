#include "tests/reliability/allocated_bytes.hpp"

#if defined(BALLS_SANITIZED)
// Part of every sanitizer runtime; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace reliability {

std::size_t allocatedBytes() {
#if defined(BALLS_SANITIZED)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // chunks in use in the arenas, and chunks mapped on their own
#endif
}

}  // namespace reliability
