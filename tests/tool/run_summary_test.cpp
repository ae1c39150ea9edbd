/*
 * Checks the text progress line against exact strings, from no frames done to all of them, with a
 * total of zero as well.
 */
#include <gtest/gtest.h>

#include "tools/balls_sim/run_summary.hpp"

namespace {

TEST(ProgressLine, FillsTheBarInProportion) {
  struct Case {
    std::uint64_t done;
    std::uint64_t total;
    const char* line;
  };
  // Bar and percentage round down: 599 of 600 is 39.9 of 40 cells and 99.8%, shown as 39 and 99%.
  const Case cases[] = {
      {0, 600, "[                                        ]   0% frame 0/600"},
      {150, 600, "[##########                              ]  25% frame 150/600"},
      {599, 600, "[####################################### ]  99% frame 599/600"},
      {600, 600, "[########################################] 100% frame 600/600"},
      {1, 3, "[#############                           ]  33% frame 1/3"},
      {0, 0, "[########################################] 100% frame 0/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(progressLine(c.done, c.total), c.line);
}

}  // namespace
