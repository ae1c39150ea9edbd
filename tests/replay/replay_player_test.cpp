#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "app/ball_physics.hpp"
#include "app/controls.hpp"
#include "sim/world_hash.hpp"
#include "sim/world_workspace.hpp"
#include "tests/support/world_run.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/scripted_run.hpp"
#include "tools/replay/replay_player.hpp"
#include "tools/replay/replay_recorder.hpp"

namespace {

InputScript scriptOf(const std::string& text) {
  ScriptParse parsed = parseScript(text, "test.script");
  if (auto* error = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << error->describe();
    return {};
  }
  return std::get<InputScript>(std::move(parsed));
}

std::string exampleScript() {
  std::ifstream file(EXAMPLE_SCRIPT_PATH);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// balls-sim's run of the script: the engine on the headless platform.
struct ToolEnd {
  std::uint64_t hash = 0;
  std::uint64_t frames = 0;
  olc::Sprite picture;
};

ToolEnd runAsBallsSim(const BuildConfiguration& configuration, const InputScript& script, std::uint64_t frames) {
  BallPhysics app(configuration);
  EXPECT_EQ(runScripted(app, script, frames, defaultElapsedSeconds), olc::OK) << app.LastError();
  return {hashWorld(app.world), app.world.workspace().profile.frames, app.GetDrawTarget()};
}

olc::Sprite playToTheEnd(ReplayPlayer& player) {
  olc::Sprite picture(player.replayedWorld().configuration.screenWidth,
                      player.replayedWorld().configuration.screenHeight);
  while (!player.finished()) player.playFrame(picture);
  return picture;
}

TEST(ReplayPlayer, PlaysAScriptWithTheBitsOfBallsSim) {
  // The example's first stretch: a ball picked in slow motion, pulled and let go.
  InputScript script = scriptOf(exampleScript());
  std::erase_if(script.events, [](const ScriptEvent& event) { return event.frame >= 64; });
  ASSERT_FALSE(script.header.has_value());
  const ToolEnd tool = runAsBallsSim(configurationB, script, 64);

  ReplayPlayer player(configurationB, script);
  // Without a header: up to the frame of its last event, 60.
  EXPECT_EQ(player.framesToPlay(), 61u);
  playToTheEnd(player);
  ReplayPlayer longer(configurationB, [&] {
    InputScript withHeader = script;
    withHeader.header = ReplayHeader{'B', 64, tool.hash};
    return withHeader;
  }());
  const olc::Sprite picture = playToTheEnd(longer);
  EXPECT_EQ(longer.framesPlayed(), 64u);
  EXPECT_FALSE(longer.endedByEscape());
  EXPECT_EQ(hashWorld(longer.replayedWorld()), tool.hash);
  EXPECT_EQ(picture.pixels, tool.picture.pixels);
  EXPECT_NE(hashWorld(player.replayedWorld()), tool.hash);  // three frames fewer
  EXPECT_EQ(hashWorld(player.replayedWorld()), runAsBallsSim(configurationB, script, 61).hash);
}

TEST(ReplayPlayer, EndsWithTheFrameThatReadEscape) {
  ReplayPlayer player(configurationB,
                      scriptOf("# balls replay: configuration B, 50 frames, world hash 0000000000000000\n"
                               "3 press x\n3 release x\n6 press escape\n"));
  EXPECT_EQ(player.framesToPlay(), 50u);
  playToTheEnd(player);
  EXPECT_TRUE(player.endedByEscape());
  EXPECT_EQ(player.framesPlayed(), 7u);
  EXPECT_EQ(player.replayedWorld().ballList.size(), 577u);  // the starting field and the heavy ball
  olc::Sprite picture(1160, 660);
  player.playFrame(picture);  // nothing after the end
  EXPECT_EQ(player.framesPlayed(), 7u);
}

// The program as the page runs it: every live frame's input goes to the recorder before the frame.
class RecordedProgram : public BallPhysics {
 public:
  explicit RecordedProgram(const BuildConfiguration& configuration)
      : BallPhysics(configuration), recorder(configuration.name) {}
  bool OnUserUpdate(float elapsed) override {
    recorder.recordFrame(readFrameInput(*this), elapsed, world);
    return BallPhysics::OnUserUpdate(elapsed);
  }
  ReplayRecorder recorder;
};

TEST(ReplayPlayer, ALiveSessionRecordedPlaysBackToItsOwnEnd) {
  // Frame times of a real clock, a pull, a flick, taps between frames and slow motion.
  std::vector<olc::FrameSample> live;
  olc::RawInput raw;
  for (int frame = 0; frame < 70; ++frame) {
    if (frame == 2) {
      raw.mouseX = 881;
      raw.mouseY = 235;
      raw.buttonsDown[olc::leftMouseButton] = true;
    }
    if (frame > 2 && frame < 30) raw.mouseX -= 9;
    if (frame == 30) raw.buttonsDown[olc::leftMouseButton] = false;
    if (frame == 12 || frame == 40) {
      raw.recordKey(olc::Key::X, true);
      raw.recordKey(olc::Key::X, false);
    }
    if (frame == 20) raw.recordKey(olc::Key::SPACE, true);
    if (frame == 50) raw.recordKey(olc::Key::SPACE, false);
    if (frame == 45) {
      raw.mouseX = 580;
      raw.mouseY = 330;
      raw.buttonsDown[olc::rightMouseButton] = true;
    }
    if (frame == 60) {
      raw.mouseX = 100;
      raw.buttonsDown[olc::rightMouseButton] = false;
    }
    live.push_back({raw.takeForFrame(), 0.012f + 0.0007f * static_cast<float>(frame % 11)});
  }
  RecordedProgram program(configurationB);
  ASSERT_EQ(testing_support::runHeadless(program, live), olc::OK) << program.LastError();
  const std::uint64_t liveHash = hashWorld(program.world);

  const InputScript script = scriptOf(program.recorder.replay(program.world));
  ASSERT_TRUE(script.header.has_value());
  EXPECT_EQ(script.header->frames, 70u);
  EXPECT_EQ(script.header->worldHash, liveHash);

  ReplayPlayer player(configurationB, script);
  const olc::Sprite picture = playToTheEnd(player);
  EXPECT_EQ(player.framesPlayed(), 70u);
  EXPECT_EQ(hashWorld(player.replayedWorld()), liveHash);
  EXPECT_EQ(picture.pixels, program.GetDrawTarget().pixels);
  EXPECT_EQ(runAsBallsSim(configurationB, script, script.header->frames).hash, liveHash);
}

}  // namespace
