#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"

// balls-sim given a script it cannot use: every kind of wrong line is named with its file and line
// number, in one line, with status 2, and nothing is written; a script that cannot be read gives
// status 1. Nothing runs in either case.

namespace {

struct BadScript {
  const char* name;
  const char* text;
  int line;  // the line the message must name
};

const BadScript badScripts[] = {
    {"UnknownVerb", "0 move 1 1\n0 jump\n", 2},
    {"UnknownControl", "0 press middle\n", 1},
    {"MissingCoordinate", "# comment\n\n0 move 5\n", 3},
    {"ExtraField", "0 press left now\n", 1},
    {"FrameNotANumber", "zero press x\n", 1},
    {"NegativeFrame", "-1 press x\n", 1},
    {"FrameTooLarge", "99999999999999999999999 press x\n", 1},
    {"FrameGoesBack", "5 press x\n4 release x\n", 2},
    {"NegativeElapsed", "0 elapsed -0.5\n", 1},
    {"NonNumberElapsed", "0 elapsed nan\n", 1},
    {"InfiniteElapsed", "0 elapsed inf\n", 1},
    {"ElapsedWithText", "0 elapsed 0.1s\n", 1},
    {"CoordinateTooLarge", "0 move 99999999999 1\n", 1},
    {"ReleaseOfAControlThatIsUp", "0 release space\n", 1},
    {"PressOfAControlAlreadyDown", "0 press escape\n3 press escape\n", 2},
    {"ClickWithinOneFrame", "2 press right\n2 release right\n", 2},
    {"BinaryJunk", "0 move 1 1\n\x01\x02\xff\n", 2},
    {"NoFrameNumber", "press x\n", 1},
};

class BallsSimBadScript : public testing::TestWithParam<BadScript> {};

TEST_P(BallsSimBadScript, IsRefusedWithItsLineAndStatusTwoAndNothingWritten) {
  const BadScript& bad = GetParam();
  TempFolder folder;
  writeFile(folder.file("bad.txt"), bad.text);
  const ToolRun run =
      runTool({"--config", "B", "--frames", "5", "--script", "bad.txt", "--dump", "d.csv", "--picture", "p.png"},
              folder.path.string());
  EXPECT_EQ(run.exitStatus, 2) << run.err;
  const std::string where = "'bad.txt':" + std::to_string(bad.line) + ": ";
  EXPECT_EQ(run.err.rfind(where, 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"bad.txt"});
}

INSTANTIATE_TEST_SUITE_P(Table, BallsSimBadScript, testing::ValuesIn(badScripts),
                         [](const testing::TestParamInfo<BadScript>& test) { return std::string(test.param.name); });

}  // namespace
