#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/ball_physics.hpp"
#include "sim/world_hash.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/replay_header.hpp"
#include "tools/balls_sim/scripted_run.hpp"

namespace {

constexpr const char* events =
    "0 elapsed 0.02\n2 press x\n2 release x\n5 move 580 500\n5 press left\n20 release left\n";

std::uint64_t hashAfter(std::uint64_t frames) {
  ScriptParse parsed = parseScript(events, "events");
  BallPhysics app(configurationB);
  EXPECT_EQ(runScripted(app, std::get<InputScript>(parsed), frames, defaultElapsedSeconds), olc::OK);
  return hashWorld(app.world);
}

std::string replayText(char configuration, std::uint64_t frames, std::uint64_t hash) {
  return formatReplayHeader({configuration, frames, hash}) + "\n# recorded by a test\n" + events;
}

std::string lineStarting(const std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  if (at == std::string::npos) return "";
  return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST(BallsSimReplay, RunsTheFramesItsHeaderNamesAndComparesTheHash) {
  TempFolder folder;
  const std::uint64_t hash = hashAfter(40);
  writeFile(folder.file("r.script"), replayText('B', 40, hash));
  const ToolRun run = runTool({"--config", "B", "--script", "r.script"}, folder.path.string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(lineStarting(run.out, "frames run:"), "frames run: 40");
  EXPECT_EQ(lineStarting(run.out, "world hash:"), "world hash: " + formatWorldHash(hash));
  EXPECT_EQ(lineStarting(run.out, "replay world hash:"),
            "replay world hash: " + formatWorldHash(hash) + " after 40 frames, the same");
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(BallsSimReplay, SaysPlainlyWhenTheHashDiffers) {
  TempFolder folder;
  writeFile(folder.file("r.script"), replayText('B', 40, hashAfter(40) ^ 1));
  const ToolRun run = runTool({"--config", "B", "--script", "r.script"}, folder.path.string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(lineStarting(run.out, "replay world hash:").find("DIFFERENT from this run's"), std::string::npos)
      << run.out;
}

TEST(BallsSimReplay, FramesGivenOnTheCommandLineWinAndTheHashIsNotCompared) {
  TempFolder folder;
  writeFile(folder.file("r.script"), replayText('B', 40, hashAfter(40)));
  const ToolRun run = runTool({"--config", "B", "--script", "r.script", "--frames", "12"}, folder.path.string());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(lineStarting(run.out, "frames run:"), "frames run: 12");
  EXPECT_EQ(lineStarting(run.out, "world hash:"), "world hash: " + formatWorldHash(hashAfter(12)));
  EXPECT_NE(lineStarting(run.out, "replay world hash:").find("not compared: this run ran 12 frames"), std::string::npos)
      << run.out;
  // The events after frame 11 are reported as unused, as for any script.
  EXPECT_NE(run.err.find("after the last frame run"), std::string::npos) << run.err;
}

TEST(BallsSimReplay, AReplayOfAnotherConfigurationIsRefused) {
  TempFolder folder;
  writeFile(folder.file("r.script"), replayText('B', 40, 0));
  const ToolRun run = runTool({"--config", "C", "--script", "r.script", "--dump", "end.csv"}, folder.path.string());
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find("'r.script':1: a replay of configuration B, which --config C cannot run"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("run it with --config B"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"r.script"});
}

}  // namespace
