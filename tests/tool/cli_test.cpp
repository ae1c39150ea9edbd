#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "app/ball_physics.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"
#include "tools/balls_sim/scripted_run.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

std::size_t lineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(BallsSimCommandLine, BadOptionsGetOneUsageLineAndStatusTwo) {
  TempFolder folder;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--config", "A", "--fast"},
      {"--config"},
      {"--config", "A", "--frames"},
      {"--config", "E"},
      {"--config", "A", "--frames", "-5"},
      {"--config", "A", "--frames", "many"},
      {"--config", "A", "--elapsed", "-0.01"},
      {"--config", "A", "--elapsed", "soon"},
      {"--config", "A", "--contact", "grid"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    const ToolRun run = runTool(arguments, folder.path.string());
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    EXPECT_EQ(run.err.rfind("balls-sim: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("usage: balls-sim --config A|B|C|D"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_TRUE(folder.entries().empty());
}

TEST(BallsSimCommandLine, HelpPrintsTheUsage) {
  TempFolder folder;
  const ToolRun run = runTool({"--help"}, folder.path.string());
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.out.rfind("usage: balls-sim --config A|B|C|D", 0), 0u) << run.out;
}

TEST(BallsSimCommandLine, AWrongScriptIsRefusedWithItsLineBeforeAnythingRuns) {
  TempFolder folder;
  writeFile(folder.file("moves.txt"), "0 move 10 10\n1 press left\n# fine so far\n2 press left\n");
  const ToolRun run = runTool({"--config", "B", "--script", "moves.txt", "--dump", "d.csv"}, folder.path.string());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err, "moves.txt:4: press of 'left', which is already down (pressed on line 2)\n");
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"moves.txt"});
}

TEST(BallsSimCommandLine, AFileThatCannotBeReadOrWrittenGivesItsNameTheReasonAndStatusOne) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path / "folder");
  writeFile(folder.file("ok.txt"), "0 move 1 1\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--config", "B", "--script", "absent.txt"}, "absent.txt: No such file or directory"},
      {{"--config", "B", "--script", "folder"}, "folder: Is a directory"},
      {{"--config", "B", "--script", "ok.txt", "--dump", "nowhere/d.csv"}, "nowhere/d.csv: No such file or directory"},
      {{"--config", "B", "--dump", "folder"}, "folder: Is a directory"},
      // The dump could be written, the picture not: neither appears.
      {{"--config", "B", "--frames", "1", "--dump", "d.csv", "--picture", "nowhere/p.png"},
       "nowhere/p.png: No such file or directory"},
  };
  for (const Case& bad : cases) {
    const ToolRun run = runTool(bad.arguments, folder.path.string());
    EXPECT_EQ(run.exitStatus, 1) << bad.message;
    EXPECT_EQ(run.err, "balls-sim: " + bad.message + "\n");
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"folder", "ok.txt"}));
  }
}

TEST(BallsSimOutput, ZeroFramesDumpTheStartingFieldAndSummarise) {
  TempFolder folder;
  const ToolRun run = runTool({"--config", "D", "--frames", "0", "--dump", "d.csv"}, folder.path.string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  BallPhysics app(configurationD);
  ASSERT_EQ(runScripted(app, {}, 0, 1.0f / 60.0f), olc::OK);
  EXPECT_EQ(readFile(folder.file("d.csv")), formatDump(app));
  for (const char* line : {"configuration: D\n", "frames run: 0\n", "balls: 1705\n", "pairs found: 0\n",
                           "mean per frame, motion and mouse: ", "mean per frame, contacts: ",
                           "mean per frame, responses: ", "mean per frame, drawing: ",
                           "mean per frame, whole frame: ", "peak memory: "}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " missing from\n" << run.out;
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"d.csv"});
}

TEST(BallsSimOutput, ReplacesExistingOutputsWholeAndLeavesNoTemporaries) {
  TempFolder folder;
  writeFile(folder.file("d.csv"), std::string(500000, 'x'));  // longer than the new dump
  writeFile(folder.file("p.png"), "not a picture");
  const ToolRun run =
      runTool({"--config", "B", "--frames", "1", "--dump", "d.csv", "--picture", "p.png", "--progress"},
              folder.path.string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(parseDump(readFile(folder.file("d.csv"))).has_value());
  EXPECT_EQ(readFile(folder.file("p.png")).substr(1, 3), "PNG");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"d.csv", "p.png"}));
  EXPECT_NE(run.err.find("100% frame 1/1"), std::string::npos) << run.err;
}

}  // namespace

namespace {

TEST(BallsSimOutput, AnInterruptedRunLeavesNoFileBehind) {
  TempFolder folder;
  writeFile(folder.file("d.csv"), "old\n");
  const ToolProcess process = startTool(
      {"--config", "B", "--frames", "1000000", "--dump", "d.csv", "--picture", "p.png"}, folder.path.string());
  // Wait until both temporaries exist, i.e. the run is under way, then interrupt it.
  // A generous bound only so that a tool that never gets there fails the test instead of hanging it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (folder.entries().size() < 3 && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(::kill(process.pid, SIGINT), 0);
  ASSERT_EQ(folder.entries().size(), 3u) << "the run never got under way";
  const ToolRun run = finishTool(process);
  EXPECT_EQ(run.exitStatus, 130) << run.err;
  EXPECT_NE(run.err.find("interrupted after "), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"d.csv"});
  EXPECT_EQ(readFile(folder.file("d.csv")), "old\n");
}

}  // namespace
