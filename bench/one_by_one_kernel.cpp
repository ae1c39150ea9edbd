#include "bench/one_by_one_kernel.hpp"

#include <cstdint>

#include "sim/contact_kernel.hpp"

void oneByOneOnLists(std::vector<Ball>& balls, const ContactNeighbours& lists, std::vector<CollisionPair>& pairList) {
  const auto count = static_cast<std::uint32_t>(balls.size());
  for (std::uint32_t p = 0; p < count; ++p) {
    for (std::uint32_t k = lists.start[p]; k < lists.end[p]; ++k) {
      testAndSeparate(balls[p], balls[lists.balls[k]], pairList);
    }
  }
}
