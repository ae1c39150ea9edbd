#pragma once

#include <cstddef>

namespace reliability {

// Bytes of heap in use right now, as the allocator counts them: the sanitizer's allocator when the
// program is built with one (it replaces malloc), otherwise glibc's, over all its arenas.
std::size_t allocatedBytes();

}  // namespace reliability
