#pragma once

#include <cstddef>

// A block of at least `size` bytes at a multiple of `alignment` (a power of two), or null; freed
// with freeAligned only. The C library's way: aligned_alloc on POSIX, _aligned_malloc on Windows,
// whose blocks free() cannot take. aligned_block_posix.cpp, aligned_block_windows.cpp.
void* allocateAligned(std::size_t size, std::size_t alignment);
void freeAligned(void* block);
