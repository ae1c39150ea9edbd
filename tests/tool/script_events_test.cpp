#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "engine/headless_platform.hpp"
#include "engine/pixel_game_engine.hpp"
#include "tests/support/script_samples.hpp"
#include "tools/balls_sim/input_script.hpp"

namespace {

// What an application sees of its input in one frame.
struct SeenFrame {
  olc::HWButton left, right, x, space, escape;
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;
  float elapsed = 0.0f;
};

// Records the engine's per-frame input states, as BallPhysics would read them.
class InputRecorder : public olc::PixelGameEngine {
 public:
  std::vector<SeenFrame> seen;
  bool OnUserCreate() override { return true; }
  bool OnUserUpdate(float elapsed) override {
    // The values must follow the field order of SeenFrame: the five buttons share one type, so a
    // swapped pair would still compile.
    seen.push_back({GetMouse(olc::leftMouseButton), GetMouse(olc::rightMouseButton), GetKey(olc::Key::X),
                    GetKey(olc::Key::SPACE), GetKey(olc::Key::ESCAPE), GetMouseX(), GetMouseY(), elapsed});
    // Never ends the run from the application's side; the platform's callback does that by running
    // out of samples.
    return true;
  }
};

constexpr std::int32_t screenWidth = 100;
constexpr std::int32_t screenHeight = 50;
constexpr float defaultElapsed = 1.0f / 60.0f;

// A script that does not parse fails the test with the parser's message, and the empty script
// returned lets the test run on to its own checks.
InputScript scriptOf(const char* text) {
  ScriptParse result = parseScript(text, "test");
  if (auto* error = std::get_if<ScriptError>(&result)) {
    ADD_FAILURE() << error->describe();
    return {};
  }
  return std::get<InputScript>(std::move(result));
}

std::vector<SeenFrame> runThroughEngine(const InputScript& script, std::uint64_t frames) {
  InputRecorder recorder;
  EXPECT_EQ(recorder.Construct(screenWidth, screenHeight, 1, 1), olc::OK);
  // Held by shared pointer, so that copies of the callback keep using one cursor.
  auto cursor = std::make_shared<ScriptCursor>(script, defaultElapsed);
  olc::HeadlessPlatform platform([cursor, frames](std::uint64_t frame) -> std::optional<olc::FrameSample> {
    // Frames count from 0: with `frames` at 9 the samples are for 0 to 8, and the empty result for
    // 9 ends the run.
    if (frame >= frames) return std::nullopt;
    return cursor->sampleFor(frame);
  });
  EXPECT_EQ(recorder.Start(platform), olc::OK);
  return recorder.seen;
}

// The flags are pressed, released and held, in that order. A button counts as held already in the
// frame that presses it, and no longer in the frame that releases it.
constexpr olc::HWButton up{false, false, false};
constexpr olc::HWButton pressed{true, false, true};
constexpr olc::HWButton held{false, false, true};
constexpr olc::HWButton released{false, true, false};

TEST(ScriptEvents, GiveTheEngineStatesOfEachFrame) {
  const InputScript script = scriptOf(
      "0 move 5 6\n"
      "2 press left\n"
      "2 press space\n"
      "4 release left\n"
      "4 elapsed 0.5\n"
      "5 press left\n"
      "6 move -3 900\n"
      "7 release space\n"
      "7 press escape\n");
  // The last event is at frame 7; frame 8 shows that a press then turns into held and a release
  // into up.
  const std::vector<SeenFrame> seen = runThroughEngine(script, 9);
  ASSERT_EQ(seen.size(), 9u);

  struct Expected {
    olc::HWButton left, space, escape;
    std::int32_t mouseX, mouseY;
    float elapsed;
  };
  // Pointer, held buttons and elapsed time last until another event changes them: the 0.5 set at
  // frame 4 still applies at frame 8. The move to (-3, 900) at frame 6 is read as (0, 49) on the
  // 100 by 50 screen.
  const Expected table[] = {
      {up, up, up, 5, 6, defaultElapsed},
      {up, up, up, 5, 6, defaultElapsed},
      {pressed, pressed, up, 5, 6, defaultElapsed},
      {held, held, up, 5, 6, defaultElapsed},
      {released, held, up, 5, 6, 0.5f},
      {pressed, held, up, 5, 6, 0.5f},
      {held, held, up, 0, screenHeight - 1, 0.5f},  // clamped to the image
      {held, released, pressed, 0, screenHeight - 1, 0.5f},
      {held, up, held, 0, screenHeight - 1, 0.5f},
  };
  for (std::size_t frame = 0; frame < seen.size(); ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(seen[frame].left, table[frame].left);
    EXPECT_EQ(seen[frame].space, table[frame].space);
    EXPECT_EQ(seen[frame].escape, table[frame].escape);
    EXPECT_EQ(seen[frame].right, up);
    EXPECT_EQ(seen[frame].x, up);
    EXPECT_EQ(seen[frame].mouseX, table[frame].mouseX);
    EXPECT_EQ(seen[frame].mouseY, table[frame].mouseY);
    EXPECT_EQ(seen[frame].elapsed, table[frame].elapsed);
  }
}

TEST(ScriptEvents, PointerStartsAtTheOriginAndControlsMapToTheirEngineNames) {
  const InputScript script = scriptOf("1 press right\n1 press x\n2 release right\n3 release x\n");
  const std::vector<SeenFrame> seen = runThroughEngine(script, 4);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].mouseX, 0);
  EXPECT_EQ(seen[0].mouseY, 0);
  // Right is let go one frame after its press, so it goes from pressed to released without a held
  // frame between; x stays down one frame longer and has one.
  const olc::HWButton rightStates[] = {up, pressed, released, up};
  const olc::HWButton xStates[] = {up, pressed, held, released};
  for (std::size_t frame = 0; frame < seen.size(); ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(seen[frame].right, rightStates[frame]);
    EXPECT_EQ(seen[frame].x, xStates[frame]);
    EXPECT_EQ(seen[frame].left, up);
    EXPECT_EQ(seen[frame].space, up);
  }
}

TEST(ScriptEvents, AKeyTappedWithinAFrameIsPressedAndReleasedInIt) {
  const InputScript script = scriptOf(
      "1 press x\n1 release x\n"
      "3 press escape\n3 release escape\n"
      "4 press space\n4 release space\n4 press space\n4 release space\n"  // two taps: one press
      "6 press x\n"
      "8 release x\n8 press x\n");  // let go and pressed again within frame 8
  const std::vector<SeenFrame> seen = runThroughEngine(script, 10);
  ASSERT_EQ(seen.size(), 10u);
  // A tap leaves the key up at the end of its frame, just as it was before, so only the two edge
  // flags tell of it. A key let go and pressed again sets both edges too, but ends the frame down.
  constexpr olc::HWButton tapped{true, true, false};
  constexpr olc::HWButton repressed{true, true, true};
  struct Expected {
    olc::HWButton x, space, escape;
  };
  // Edges last one frame: x tapped at frame 1 is up at frame 2, and x pressed again at frame 8 is
  // merely held at frame 9.
  const Expected table[] = {
      {up, up, up}, {tapped, up, up},  {up, up, up},   {up, up, tapped},    {up, tapped, up},
      {up, up, up}, {pressed, up, up}, {held, up, up}, {repressed, up, up}, {held, up, up},
  };
  for (std::size_t frame = 0; frame < seen.size(); ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(seen[frame].x, table[frame].x);
    EXPECT_EQ(seen[frame].space, table[frame].space);
    EXPECT_EQ(seen[frame].escape, table[frame].escape);
  }
}

TEST(ScriptCursor, AnyOrderOfFramesGivesTheSameSamples) {
  const InputScript script =
      scriptOf("0 move 1 2\n3 press left\n4 press x\n4 release x\n5 elapsed 0.1\n6 release left\n6 move 9 8\n");
  const std::vector<olc::FrameSample> forward = frameSamples(script, 10, defaultElapsed);
  ASSERT_EQ(forward.size(), 10u);
  ScriptCursor cursor(script, defaultElapsed);
  // Going from 9 back to 2 makes the cursor return to earlier events. Asking twice for frame 4,
  // where x is tapped, shows that reading a sample does not use up its edges.
  for (std::uint64_t frame : {9u, 2u, 7u, 3u, 3u, 0u, 6u, 5u, 4u, 4u, 1u}) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const olc::FrameSample fromCursor = cursor.sampleFor(frame);
    const olc::FrameSample alone = frameSampleAt(script, frame, defaultElapsed);
    for (const olc::FrameSample& sample : {fromCursor, alone}) {
      EXPECT_EQ(sample.input.buttonsDown, forward[frame].input.buttonsDown);
      EXPECT_EQ(sample.input.keysDown, forward[frame].input.keysDown);
      EXPECT_EQ(sample.input.keysWentDown, forward[frame].input.keysWentDown);
      EXPECT_EQ(sample.input.keysWentUp, forward[frame].input.keysWentUp);
      EXPECT_EQ(sample.input.mouseX, forward[frame].input.mouseX);
      EXPECT_EQ(sample.input.mouseY, forward[frame].input.mouseY);
      EXPECT_EQ(sample.elapsed, forward[frame].elapsed);
    }
  }
  // The loop shows only that the three ways of sampling agree; the checks from here on pin the
  // reference samples to what the script says.
  const auto x = static_cast<std::size_t>(olc::Key::X);
  EXPECT_TRUE(forward[4].input.keysWentDown[x] && forward[4].input.keysWentUp[x]);
  EXPECT_FALSE(forward[5].input.keysWentDown[x] || forward[5].input.keysWentUp[x] || forward[5].input.keysDown[x]);
  EXPECT_TRUE(forward[3].input.buttonsDown[olc::leftMouseButton]);
  EXPECT_FALSE(forward[6].input.buttonsDown[olc::leftMouseButton]);
  EXPECT_EQ(forward[4].elapsed, defaultElapsed);
  EXPECT_EQ(forward[5].elapsed, 0.1f);
  EXPECT_EQ(forward[9].input.mouseX, 9);
}

}  // namespace
