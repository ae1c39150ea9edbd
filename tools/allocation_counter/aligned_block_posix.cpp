#include <cstdlib>

#include "tools/allocation_counter/aligned_block.hpp"

void* allocateAligned(std::size_t size, std::size_t alignment) {
  // aligned_alloc takes only whole multiples of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

void freeAligned(void* block) { std::free(block); }
