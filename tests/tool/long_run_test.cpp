#include <gtest/gtest.h>

#include <variant>

#include "sim/world_workspace.hpp"
#include "tests/support/script_samples.hpp"
#include "tests/support/world_run.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

// Used for the command line and for the run in the test, so both have the same length.
constexpr std::uint64_t exampleFrames = 300;

TEST(ExampleScript, GivesTheSameDumpOnEveryRunAndTheProgramsState) {
  TempFolder folder;
  const std::vector<std::string> arguments{
      "--config", "B", "--frames", std::to_string(exampleFrames), "--script", EXAMPLE_SCRIPT_PATH};
  std::vector<std::string> first = arguments;
  first.insert(first.end(), {"--dump", "first.csv"});
  std::vector<std::string> second = arguments;
  second.insert(second.end(), {"--dump", "second.csv"});
  const ToolRun firstRun = runTool(first, folder.path.string());
  const ToolRun secondRun = runTool(second, folder.path.string());
  ASSERT_EQ(firstRun.exitStatus, 0) << firstRun.err;
  ASSERT_EQ(secondRun.exitStatus, 0) << secondRun.err;
  const std::string dump = readFile(folder.file("first.csv"));
  EXPECT_EQ(dump, readFile(folder.file("second.csv")));

  ScriptParse parsed = parseScript(readFile(EXAMPLE_SCRIPT_PATH), EXAMPLE_SCRIPT_PATH);
  ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<ScriptError>(parsed).describe();
  BallPhysics app(configurationB);
  app.world.contactMethod = ContactMethod::fast;
  ASSERT_EQ(testing_support::runHeadless(app, frameSamples(std::get<InputScript>(parsed), exampleFrames, 1.0f / 60.0f)),
            olc::OK);
  EXPECT_EQ(app.world.workspace().profile.frames, exampleFrames);
  EXPECT_EQ(app.world.ballList.size(), 576u + 2u);  // the starting field and two heavy balls
  EXPECT_EQ(dump, formatDump(app));
}

}  // namespace
