/*
 * Checks how chunkCounts divides a number of pairs among four ranges, first against a table of
 * written-out cases and then against a formula for every count from 4 to 399.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "sim/frame_update.hpp"

namespace {

TEST(ChunkCounts, SplitsThePairListIntoFourConsecutiveRanges) {
  struct Case {
    std::int32_t pairs;
    std::array<std::int32_t, 4> counts;
  };
  // Seven pairs give one each and three left over, which go to the last three ranges: 1, 2, 2, 2.
  // Below four pairs the ones come first instead.
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {1, 0, 0, 0}},
      {2, {1, 1, 0, 0}},
      {3, {1, 1, 1, 0}},
      {4, {1, 1, 1, 1}},
      {5, {1, 1, 1, 2}},
      {6, {1, 1, 2, 2}},
      {7, {1, 2, 2, 2}},
      {10, {2, 2, 3, 3}},
      {103, {25, 26, 26, 26}},
      {8, {2, 2, 2, 2}},
      {9, {2, 2, 2, 3}},
      {100000, {25000, 25000, 25000, 25000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chunkCounts(c.pairs), c.counts) << c.pairs << " pairs";
  }
}

TEST(ChunkCounts, CoverEveryIndexOnceWithTheLongerRangesLast) {
  // Starts at 4 because the formula does not hold below it: for one pair it would give 0, 0, 0, 1.
  for (std::int32_t pairs = 4; pairs < 400; ++pairs) {
    const std::array<std::int32_t, 4> counts = chunkCounts(pairs);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], pairs);
    const std::int32_t longer = pairs % 4;
    for (std::int32_t j = 0; j < 4; ++j) {
      EXPECT_EQ(counts[static_cast<std::size_t>(j)], pairs / 4 + (j >= 4 - longer ? 1 : 0)) << pairs << " " << j;
    }
  }
}

}  // namespace
