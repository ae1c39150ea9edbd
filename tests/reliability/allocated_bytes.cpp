#include "tests/reliability/allocated_bytes.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BALLS_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BALLS_SANITIZER_ALLOCATOR 1
#endif
#endif

#if defined(BALLS_SANITIZER_ALLOCATOR)
// Part of every sanitizer runtime; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace reliability {

std::size_t allocatedBytes() {
#if defined(BALLS_SANITIZER_ALLOCATOR)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // chunks in use in the arenas, and chunks mapped on their own
#endif
}

}  // namespace reliability
