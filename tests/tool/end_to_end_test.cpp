#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sim/world_workspace.hpp"
#include "tests/support/script_samples.hpp"
#include "tests/support/world_run.hpp"
#include "tests/tool/temp_folder.hpp"
#include "tests/tool/tool_process.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/png_picture.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

constexpr float elapsed = 1.0f / 60.0f;

// A ball to grab in frame 1: the largest one, at its centre after an idle frame 0. Frame 0 moves
// the balls far (it runs at the time scale of 1), so their starting places are no guide.
struct Grab {
  std::int32_t ball = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
};

Grab grabAfterFrameZero(const BuildConfiguration& configuration) {
  BallPhysics app(configuration);
  EXPECT_EQ(testing_support::runHeadless(app, {testing_support::idleFrame(elapsed)}), olc::OK);
  Grab grab;
  float largest = 0.0f;
  for (const Ball& ball : app.world.ballList) {
    if (ball.radius > largest) {
      largest = ball.radius;
      grab = {ball.id, static_cast<std::int32_t>(ball.x), static_cast<std::int32_t>(ball.y)};
    }
  }
  return grab;
}

// Holds SPACE from frame 0 so that frame 1 moves the balls little, grabs a ball with the left
// button in frame 1 and keeps pulling it towards a pointer that moves away, drops a heavy ball
// and changes the frame time: the input paths of the program within five frames.
std::string scriptFor(const Grab& grab) {
  return "0 press space\n"
         "1 move " +
         std::to_string(grab.x) + " " + std::to_string(grab.y) +
         "\n"
         "1 press left\n"
         "1 press x\n"
         "1 elapsed 0.02\n"
         "2 move 600 200\n"
         "3 release space\n"
         "4 release x\n";
}

InputScript parsedScript(const std::string& text) {
  ScriptParse parsed = parseScript(text, "script");
  if (auto* error = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << error->describe();
    return {};
  }
  return std::get<InputScript>(std::move(parsed));
}

struct Expected {
  std::string dump;
  olc::Sprite picture;
  std::optional<std::int32_t> selected;
  std::uint64_t frames = 0;
};

// The same inputs run in this process, through the test support's own headless run.
Expected runInProcess(const BuildConfiguration& configuration, const std::string& script, std::uint64_t frames,
                      ContactMethod method) {
  BallPhysics app(configuration);
  app.world.contactMethod = method;
  EXPECT_EQ(testing_support::runHeadless(app, frameSamples(parsedScript(script), frames, elapsed)), olc::OK);
  return {formatDump(app), app.GetDrawTarget(), app.world.selectedBall, app.world.workspace().profile.frames};
}

struct ToolResult {
  ToolRun run;
  std::string dump;
  std::optional<olc::Sprite> picture;
};

ToolResult runToolWith(const BuildConfiguration& configuration, const std::string& script, std::uint64_t frames,
                       const std::vector<std::string>& extra = {}) {
  TempFolder folder;
  writeFile(folder.file("s.txt"), script);
  std::vector<std::string> arguments{"--config",  std::string(1, configuration.name),
                                     "--frames",  std::to_string(frames),
                                     "--script",  "s.txt",
                                     "--dump",    "d.csv",
                                     "--picture", "p.png"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  ToolResult result;
  result.run = runTool(arguments, folder.path.string());
  result.dump = readFile(folder.file("d.csv"));
  const std::string png = readFile(folder.file("p.png"));
  result.picture = decodePng(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
  return result;
}

struct ConfigurationRun {
  BuildConfiguration configuration;
  std::uint64_t frames;  // few: C starts 600 threads a frame, slow under the thread sanitizer
};

void PrintTo(const ConfigurationRun& run, std::ostream* out) {
  *out << "configuration " << run.configuration.name << ", " << run.frames << " frames";
}

class EndToEnd : public testing::TestWithParam<ConfigurationRun> {};

TEST_P(EndToEnd, ToolReachesTheStateOfTheProgramAfterTheSameInputs) {
  const ConfigurationRun& param = GetParam();
  // A one-frame run (C) grabs nothing; the script's frame-0 events still apply.
  const std::optional<Grab> grab =
      param.frames > 1 ? std::optional<Grab>(grabAfterFrameZero(param.configuration)) : std::nullopt;
  const std::string script = scriptFor(grab.value_or(Grab{0, 300, 300}));
  const ToolResult tool = runToolWith(param.configuration, script, param.frames);
  ASSERT_EQ(tool.run.exitStatus, 0) << tool.run.err;
  const Expected expected = runInProcess(param.configuration, script, param.frames, ContactMethod::fast);

  // The fixture grabs a ball in frame 1 and never lets go of the left button.
  if (grab) {
    EXPECT_EQ(expected.selected, grab->ball);
  }
  EXPECT_EQ(tool.dump, expected.dump);
  ASSERT_TRUE(tool.picture.has_value());
  EXPECT_EQ(tool.picture->width, param.configuration.screenWidth);
  EXPECT_EQ(tool.picture->height, param.configuration.screenHeight);
  EXPECT_TRUE(tool.picture->pixels == expected.picture.pixels);
  EXPECT_NE(tool.run.out.find("frames run: " + std::to_string(param.frames) + "\n"), std::string::npos) << tool.run.out;
}

INSTANTIATE_TEST_SUITE_P(EveryConfiguration, EndToEnd,
                         testing::Values(ConfigurationRun{configurationA, 5}, ConfigurationRun{configurationB, 8},
                                         ConfigurationRun{configurationC, 3}, ConfigurationRun{configurationD, 5}),
                         [](const testing::TestParamInfo<ConfigurationRun>& run) {
                           return std::string(1, run.param.configuration.name);
                         });

TEST(EndToEndRun, EscapeEndsTheRunAfterTheFrameThatReadsIt) {
  const std::string script = scriptFor(grabAfterFrameZero(configurationB)) + "4 press escape\n";
  const ToolResult tool = runToolWith(configurationB, script, 100);
  ASSERT_EQ(tool.run.exitStatus, 0) << tool.run.err;
  const Expected expected = runInProcess(configurationB, script, 5, ContactMethod::fast);
  EXPECT_EQ(expected.frames, 5u);
  EXPECT_NE(tool.run.out.find("frames run: 5\n"), std::string::npos) << tool.run.out;
  EXPECT_EQ(tool.dump, expected.dump);
}

TEST(EndToEndRun, RightButtonFlickMatchesTheProgram) {
  const std::string start = std::to_string(configurationB.gridStart());
  const std::string script = "0 move " + start + " " + start + "\n0 press right\n2 move 300 400\n2 release right\n";
  const ToolResult tool = runToolWith(configurationB, script, 4);
  ASSERT_EQ(tool.run.exitStatus, 0) << tool.run.err;
  const Expected expected = runInProcess(configurationB, script, 4, ContactMethod::fast);
  EXPECT_EQ(expected.selected, std::nullopt);  // the release launched the ball and let it go
  EXPECT_EQ(tool.dump, expected.dump);
  // The launch must have happened: without it ball 0 keeps the path of an idle run.
  EXPECT_NE(expected.dump, runInProcess(configurationB, "", 4, ContactMethod::fast).dump);
}

TEST(EndToEndRun, BruteContactMethodMatchesTheProgramWithIt) {
  const std::string script = scriptFor(grabAfterFrameZero(configurationB));
  const ToolResult tool = runToolWith(configurationB, script, 4, {"--contact", "brute"});
  ASSERT_EQ(tool.run.exitStatus, 0) << tool.run.err;
  EXPECT_NE(tool.run.out.find("contact method: brute\n"), std::string::npos);
  EXPECT_EQ(tool.dump, runInProcess(configurationB, script, 4, ContactMethod::brute).dump);
}

TEST(EndToEndRun, ElapsedOptionIsTheTimeOfFramesTheScriptLeavesAlone) {
  // No elapsed event: every frame gets --elapsed, which must match a run with that frame time.
  const std::string script = "0 move 100 100\n";
  const ToolResult tool = runToolWith(configurationB, script, 3, {"--elapsed", "0.05"});
  ASSERT_EQ(tool.run.exitStatus, 0) << tool.run.err;
  BallPhysics app(configurationB);
  app.world.contactMethod = ContactMethod::fast;
  ASSERT_EQ(
      testing_support::runHeadless(app, std::vector<olc::FrameSample>(3, testing_support::idleFrame(0.05f, 100, 100))),
      olc::OK);
  EXPECT_EQ(tool.dump, formatDump(app));
  EXPECT_NE(tool.dump, runInProcess(configurationB, script, 3, ContactMethod::fast).dump);
}

}  // namespace
