#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/ball_physics.hpp"
#include "engine/frame_clock.hpp"
#include "scene/starting_field.hpp"
#include "sim/bit_pieces.hpp"
#include "sim/world_hash.hpp"
#include "tests/support/script_samples.hpp"
#include "tests/support/world_run.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/input_script.hpp"
#include "tools/replay/replay_recorder.hpp"

namespace {

using testing_support::RecordedFrame;
using testing_support::recordFrames;

// What a page does to its raw input between two frames, in the order it happens.
using PageEvent = std::function<void(olc::RawInput&)>;

PageEvent key(olc::Key k, bool down) {
  return [=](olc::RawInput& raw) { raw.recordKey(k, down); };
}
PageEvent button(std::size_t b, bool down) {
  return [=](olc::RawInput& raw) { raw.buttonsDown[b] = down; };
}
PageEvent pointer(std::int32_t x, std::int32_t y) {
  return [=](olc::RawInput& raw) {
    raw.mouseX = x;
    raw.mouseY = y;
  };
}

struct PageFrame {
  std::vector<PageEvent> before;  // what happened since the previous frame took its input
  float elapsed = 1.0f / 60.0f;
};

// The samples the page's platform hands the engine: each frame takes what happened before it.
std::vector<olc::FrameSample> samplesOf(const std::vector<PageFrame>& frames) {
  olc::RawInput raw;
  std::vector<olc::FrameSample> samples;
  for (const PageFrame& frame : frames) {
    for (const PageEvent& event : frame.before) event(raw);
    samples.push_back({raw.takeForFrame(), frame.elapsed});
  }
  return samples;
}

// The live run's frames recorded, written out, read back as balls-sim reads a script and sampled
// by the engine again: every frame must get the same input and the same elapsed bits.
void expectTheSameFramesReadBack(const BuildConfiguration& configuration, const std::vector<olc::FrameSample>& live) {
  const std::vector<RecordedFrame> liveFrames = recordFrames(configuration, live);
  ASSERT_EQ(liveFrames.size(), live.size());
  ReplayRecorder recorder(configuration.name);
  const World world(configuration);
  for (const RecordedFrame& frame : liveFrames) recorder.recordFrame(frame.input, frame.elapsed, world);
  EXPECT_EQ(recorder.frames(), liveFrames.size());
  EXPECT_FALSE(recorder.stopped());

  const std::string text = recorder.replay(world);
  const ScriptParse parsed = parseScript(text, "recorded.script");
  ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<ScriptError>(parsed).describe() << "\n" << text;
  const InputScript& script = std::get<InputScript>(parsed);
  ASSERT_TRUE(script.header.has_value());
  EXPECT_EQ(script.header->frames, liveFrames.size());
  EXPECT_EQ(script.header->configuration, configuration.name);
  EXPECT_EQ(script.header->worldHash, hashWorld(world));

  // Whatever default balls-sim is given, the recorded times hold.
  const std::vector<RecordedFrame> readBack =
      recordFrames(configuration, frameSamples(script, script.header->frames, 0.0123f));
  ASSERT_EQ(readBack.size(), liveFrames.size());
  for (std::size_t i = 0; i < liveFrames.size(); ++i) {
    EXPECT_EQ(readBack[i].input, liveFrames[i].input) << "frame " << i << " of\n" << text;
    EXPECT_EQ(bitCast<std::uint32_t>(readBack[i].elapsed), bitCast<std::uint32_t>(liveFrames[i].elapsed))
        << "frame " << i << ": " << readBack[i].elapsed << " against " << liveFrames[i].elapsed;
  }
}

using olc::Key;

struct PageSession {
  const char* name;
  std::vector<PageFrame> frames;
};
void PrintTo(const PageSession& session, std::ostream* out) { *out << session.name; }

class RecordedSession : public testing::TestWithParam<PageSession> {};

TEST_P(RecordedSession, ReadsBackToTheFramesTheLiveRunGot) {
  expectTheSameFramesReadBack(configurationB, samplesOf(GetParam().frames));
}

INSTANTIATE_TEST_SUITE_P(
    EveryInputAPageCanGive, RecordedSession,
    testing::Values(
        PageSession{"KeyTappedBetweenTwoFrames", {{}, {{key(Key::X, true), key(Key::X, false)}}, {}}},
        PageSession{"TwoTapsBetweenTwoFrames",
                    {{{key(Key::X, true), key(Key::X, false), key(Key::X, true), key(Key::X, false)}}, {}}},
        PageSession{"HeldKeyLetGoAndPressedAgainBetweenTwoFrames",
                    {{{key(Key::SPACE, true)}}, {}, {{key(Key::SPACE, false), key(Key::SPACE, true)}}, {}}},
        PageSession{
            "HeldKeyLetGoPressedAndLetGoAgain",
            {{{key(Key::SPACE, true)}}, {{key(Key::SPACE, false), key(Key::SPACE, true), key(Key::SPACE, false)}}, {}}},
        PageSession{"KeyDownUpDownBetweenTwoFrames",
                    {{{key(Key::X, true), key(Key::X, false), key(Key::X, true)}}, {}, {{key(Key::X, false)}}}},
        PageSession{"ButtonsHeldAcrossFrames",
                    {{{pointer(100, 100), button(0, true)}},
                     {{pointer(300, 200)}},
                     {{button(1, true)}},
                     {{button(0, false)}},
                     {{pointer(10, 10), button(1, false)}}}},
        // A click too short for a frame: no frame sees it, and the replay has nothing of it.
        PageSession{"ButtonClickBetweenTwoFrames", {{{button(0, true), button(0, false)}}, {}}},
        // A touch is the left button on the page: the same raw input.
        PageSession{"TouchAsTheLeftButton",
                    {{{pointer(580, 330), button(0, true)}}, {{pointer(600, 340)}}, {{button(0, false)}}}},
        PageSession{"PointerOutsideTheImage",
                    {{{pointer(-40, 5000)}}, {{pointer(1159, 659)}}, {{pointer(2000000000, -2000000000)}}}},
        // Pressed in one frame and released in the next, and ESC in the last.
        PageSession{"EveryControlInTurn",
                    {{{key(Key::X, true)}},
                     {{key(Key::X, false), key(Key::SPACE, true)}},
                     {{key(Key::SPACE, false), button(1, true)}},
                     {{button(1, false)}},
                     {{key(Key::ESCAPE, true)}}}},
        PageSession{"TimesOfAnyBits",
                    {PageFrame{{}, 0.0f}, PageFrame{{}, 0.1f}, PageFrame{{}, 1.0e-7f}, PageFrame{{}, 0.016666668f},
                     PageFrame{{}, 0.016666666f}, PageFrame{{}, bitCast<float>(std::uint32_t{0x3c888889})},
                     PageFrame{{}, olc::FrameClock::bounded(olc::FrameClock::Seconds(0.0173), maxFrameSeconds)},
                     PageFrame{{}, 1.0f / 60.0f}}}),
    [](const testing::TestParamInfo<PageSession>& session) { return std::string(session.param.name); });

// A long session of every kind of change in any mix, as a person could make them on a page.
TEST(RecordedSession, AnyMixOfPageInputReadsBackFrameByFrame) {
  std::mt19937 random(2027);
  const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
  const Key keys[] = {Key::X, Key::SPACE, Key::ESCAPE, Key::A};
  std::vector<PageFrame> frames(3000);
  for (PageFrame& frame : frames) {
    const unsigned changes = random() % 4;
    for (unsigned i = 0; i < changes; ++i) {
      switch (random() % 4) {
        case 0: frame.before.push_back(key(keys[random() % 4], chance(50))); break;
        case 1: frame.before.push_back(button(random() % 3, chance(50))); break;
        default:
          frame.before.push_back(
              pointer(static_cast<std::int32_t>(random() % 1300) - 70, static_cast<std::int32_t>(random() % 800) - 70));
      }
    }
    frame.elapsed =
        chance(70) ? olc::FrameClock::bounded(olc::FrameClock::Seconds(static_cast<double>(random() % 120000) * 1.0e-6),
                                              maxFrameSeconds)
                   : frame.elapsed;
  }
  expectTheSameFramesReadBack(configurationC, samplesOf(frames));
}

TEST(ReplayRecorder, StopsForGoodAtItsLimitAndKeepsTheHashWhereItStopped) {
  constexpr std::size_t limit = ReplayRecorder::roomForHeader + 300;
  ReplayRecorder recorder('B', limit);
  World world(configurationB);
  appendStartingField(world.ballList, world.configuration);
  FrameInput input;
  std::uint64_t frames = 0;
  std::optional<std::uint64_t> hashWhereItStopped;
  for (; frames < 100; ++frames) {
    input.mouseX = static_cast<std::int32_t>(frames);  // a move and a time in every frame
    recorder.recordFrame(input, 0.001f * static_cast<float>(frames + 1), world);
    if (recorder.stopped() && !hashWhereItStopped) hashWhereItStopped = hashWorld(world);
    world.ballList[0].x += 1.0f;  // the frame changes the world
  }
  ASSERT_TRUE(recorder.stopped());
  ASSERT_TRUE(hashWhereItStopped.has_value());
  EXPECT_GT(recorder.frames(), 0u);
  EXPECT_LT(recorder.frames(), 100u);
  EXPECT_LE(recorder.bytes(), limit - ReplayRecorder::roomForHeader);

  const std::string text = recorder.replay(world, "# made by a test\n");
  EXPECT_LE(text.size(), limit);
  const ScriptParse parsed = parseScript(text, "full.script");
  ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<ScriptError>(parsed).describe();
  const InputScript& script = std::get<InputScript>(parsed);
  EXPECT_EQ(script.header->frames, recorder.frames());
  EXPECT_EQ(script.header->worldHash, *hashWhereItStopped);
  EXPECT_NE(script.header->worldHash, hashWorld(world));
  EXPECT_EQ(script.events.back().frame + 1, recorder.frames());
}

TEST(ReplayRecorder, WritesTheFirstTimeWhateverItIsAndLaterOnesWhenTheyChange) {
  ReplayRecorder recorder('A');
  const World world(configurationA);
  for (int frame = 0; frame < 4; ++frame) recorder.recordFrame({}, frame < 3 ? defaultElapsedSeconds : 0.05f, world);
  const std::string text = recorder.replay(world);
  EXPECT_EQ(text.substr(text.find('\n') + 1), "0 elapsed 0.0166666675\n3 elapsed 0.0500000007\n");
}

}  // namespace
