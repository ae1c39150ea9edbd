#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/ball_physics.hpp"
#include "app/controls.hpp"
#include "engine/headless_platform.hpp"
#include "sim/world_hash.hpp"
#include "sim/world_workspace.hpp"
#include "tests/support/script_samples.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/replay_header.hpp"
#include "tools/balls_sim/scripted_run.hpp"
#include "tools/replay/replay_session.hpp"

namespace {

InputScript scriptOf(const std::string& text) {
  ScriptParse parsed = parseScript(text, "test.script");
  if (auto* error = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << error->describe();
    return {};
  }
  return std::get<InputScript>(std::move(parsed));
}

std::uint64_t ballsSimHash(const BuildConfiguration& configuration, const InputScript& script, std::uint64_t frames) {
  BallPhysics app(configuration);
  EXPECT_EQ(runScripted(app, script, frames, defaultElapsedSeconds), olc::OK) << app.LastError();
  return hashWorld(app.world);
}

// The program as the page runs it: the session decides every frame.
class SessionProgram : public BallPhysics {
 public:
  explicit SessionProgram(const BuildConfiguration& configuration)
      : BallPhysics(configuration), session(configuration) {}
  bool OnUserUpdate(float elapsed) override {
    return session.frame(world, readFrameInput(*this), elapsed, GetDrawTarget());
  }
  ReplaySession session;
};

// A page session: what the person does before each frame (to the raw input, and to the page's
// controls), with the frame times of a clock that is never quite even.
using PageStep = std::function<void(std::uint64_t frame, olc::RawInput& raw, SessionProgram& program)>;

void runSession(SessionProgram& program, std::uint64_t frames, PageStep step) {
  ASSERT_EQ(constructEngine(program, program.world.configuration), olc::OK);
  auto raw = std::make_shared<olc::RawInput>();
  olc::HeadlessPlatform platform([&, raw](std::uint64_t frame) -> std::optional<olc::FrameSample> {
    if (frame >= frames) return std::nullopt;
    step(frame, *raw, program);
    return olc::FrameSample{raw->takeForFrame(), 0.011f + 0.001f * static_cast<float>(frame % 7)};
  });
  ASSERT_EQ(program.Start(platform), olc::OK) << program.LastError();
}

const std::string shortReplay = [] {
  const std::string events =
      "0 elapsed 0.02\n1 press x\n1 release x\n4 move 580 600\n4 press right\n8 move 0 0\n"
      "8 release right\n";
  BallPhysics app(configurationB);
  InputScript script = scriptOf(events);
  EXPECT_EQ(runScripted(app, script, 12, defaultElapsedSeconds), olc::OK);
  return formatReplayHeader({'B', 12, hashWorld(app.world)}) + "\n" + events;
}();

TEST(ReplaySession, LiveFramesAroundReplaysSaveAReplayOfTheLiveWorldAlone) {
  SessionProgram program(configurationB);
  std::string firstStatus;
  std::string endOfSecond;
  runSession(program, 100, [&](std::uint64_t frame, olc::RawInput& raw, SessionProgram& page) {
    switch (frame) {
      case 2:
        raw.mouseX = 881;
        raw.mouseY = 235;
        raw.buttonsDown[olc::leftMouseButton] = true;
        break;
      case 10: raw.mouseX = 500; break;
      case 20:  // Open replay, while the left button pulls a ball
        EXPECT_EQ(page.session.open("short.script", shortReplay), std::nullopt);
        firstStatus = page.session.status(page.world);
        break;
      case 22: raw.recordKey(olc::Key::SPACE, true); break;  // down in the player, held on
      case 24: raw.buttonsDown[olc::leftMouseButton] = false; break;
      case 26: raw.recordKey(olc::Key::ESCAPE, true); break;  // ends the replay, not the program
      case 31: raw.recordKey(olc::Key::ESCAPE, false); break;
      case 35: raw.recordKey(olc::Key::SPACE, false); break;
      case 40:
        raw.recordKey(olc::Key::SPACE, true);
        raw.recordKey(olc::Key::X, true);
        raw.recordKey(olc::Key::X, false);
        break;
      case 45:  // a replay played to its end while X and the right button go down and up
        EXPECT_EQ(page.session.open("short.script", shortReplay), std::nullopt);
        raw.recordKey(olc::Key::X, true);
        raw.buttonsDown[olc::rightMouseButton] = true;
        break;
      case 50: raw.recordKey(olc::Key::X, false); break;
      case 70:
        endOfSecond = page.session.status(page.world);
        page.session.backToLive();
        break;
      case 72: raw.buttonsDown[olc::rightMouseButton] = false; break;
      case 80:
        raw.recordKey(olc::Key::SPACE, false);
        raw.recordKey(olc::Key::X, true);
        break;
      case 81: raw.recordKey(olc::Key::X, false); break;
      case 99: raw.recordKey(olc::Key::ESCAPE, true); break;
      default: break;
    }
  });
  EXPECT_FALSE(program.session.replaying());
  EXPECT_NE(firstStatus.find("\"mode\":\"replay\""), std::string::npos) << firstStatus;
  EXPECT_NE(firstStatus.find("\"frames\":12"), std::string::npos) << firstStatus;
  EXPECT_NE(endOfSecond.find("\"finished\":true"), std::string::npos) << endOfSecond;
  const InputScript replay = scriptOf(shortReplay);
  EXPECT_NE(endOfSecond.find("\"worldHash\":\"" + formatWorldHash(replay.header->worldHash) + "\""), std::string::npos)
      << endOfSecond;
  EXPECT_NE(endOfSecond.find("\"headerHash\":\"" + formatWorldHash(replay.header->worldHash) + "\""), std::string::npos)
      << endOfSecond;

  // Live: 20, then 6 frames of the first replay (up to ESC), then 45 - 27 live, 25 of the second
  // replay, then the rest: every frame the live world ran, and no other.
  const std::uint64_t liveFrames = program.world.workspace().profile.frames;
  EXPECT_EQ(liveFrames, 20u + (45u - 27u) + (100u - 70u));
  const std::string saved = program.session.save(program.world, "# a test's session\n");
  const InputScript script = scriptOf(saved);
  ASSERT_TRUE(script.header.has_value());
  EXPECT_EQ(script.header->frames, liveFrames);
  EXPECT_EQ(script.header->worldHash, hashWorld(program.world));
  // ESC in the last live frame: the run ended there, and the replay ends with it.
  EXPECT_EQ(script.events.back().kind, EventKind::press);
  EXPECT_EQ(script.events.back().control, Control::quit);
  EXPECT_EQ(ballsSimHash(configurationB, script, script.header->frames), script.header->worldHash) << saved;
}

TEST(ReplaySession, RefusesWhatBallsSimWouldRefuseAndAnotherConfigurationsReplay) {
  ReplaySession session(configurationC);
  const std::optional<std::string> wrongLine = session.open("bad.script", "0 press x\n1 press x\n");
  ASSERT_TRUE(wrongLine.has_value());
  EXPECT_EQ(*wrongLine, "'bad.script':2: press of 'x', which is already down (pressed on line 1)");
  const std::optional<std::string> otherConfiguration = session.open("b.script", shortReplay);
  ASSERT_TRUE(otherConfiguration.has_value());
  EXPECT_NE(otherConfiguration->find("'b.script' is a replay of configuration B, and this page runs configuration C"),
            std::string::npos)
      << *otherConfiguration;
  EXPECT_FALSE(session.replaying());
  EXPECT_EQ(session.open("fine.script", "# no header\n0 press x\n0 release x\n"), std::nullopt);
  EXPECT_TRUE(session.replaying());
  EXPECT_EQ(session.replay()->framesToPlay(), 1u);
}

// Every state a control can be in after every state the live world last saw: what the live frame
// gets is one the recorder's script gives back exactly, and the engine's own unless frames ran
// that the live world did not see.
TEST(ReplaySession, LiveInputIsAlwaysOneAScriptCanSay) {
  for (const bool wasHeld : {false, true}) {
    for (int bits = 0; bits < 8; ++bits) {
      const ButtonState engine{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
      FrameInput previous;
      previous.dropHeavyBall.held = wasHeld;
      FrameInput now;
      now.dropHeavyBall = engine;
      const ButtonState live = liveInputAfter(previous, now).dropHeavyBall;
      // A key's states that a frame can report after `wasHeld`.
      const bool reachable =
          wasHeld ? (engine.pressed ? engine.released : engine.released != engine.held)
                  : (engine.pressed ? (engine.released || engine.held) : !engine.released && !engine.held);
      if (reachable) {
        EXPECT_EQ(live, engine) << wasHeld << " " << bits;
      }
      // Recorded and read back through the engine's sampling: the same state.
      std::vector<ScriptEvent> events;
      appendInputEvents(events, 1, previous, liveInputAfter(previous, now));
      std::string text = wasHeld ? "0 press x\n" : "";
      for (const ScriptEvent& event : events) appendEventLine(text, event);
      const std::vector<olc::FrameSample> samples = frameSamples(scriptOf(text), 2, 0.01f);
      olc::InputState state;
      state.sample(samples[0].input, 100, 100);
      state.sample(samples[1].input, 100, 100);
      const olc::HWButton readBack = state.keys[static_cast<std::size_t>(olc::Key::X)];
      EXPECT_EQ((ButtonState{readBack.bPressed, readBack.bReleased, readBack.bHeld}), live) << wasHeld << " " << bits;
    }
  }
}

}  // namespace
