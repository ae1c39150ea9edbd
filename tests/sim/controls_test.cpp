#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "app/controls.hpp"
#include "tests/support/world_run.hpp"

namespace {

// Each control alone, held over two frames: only its own FrameInput field may show it, pressed in
// the first frame and held in both.
struct Row {
  Control control;
  std::string_view name;
  bool isKey;
  olc::Key key;
  // Used only when isKey is false; rows for keys leave it 0, just as rows for the mouse leave key
  // at NONE.
  std::uint32_t mouseButton;
  // A pointer to member, so that one loop can read whichever field the row names and compare it
  // with the others.
  ButtonState FrameInput::*field;
};

const Row rows[] = {
    {Control::pull, "left", false, olc::Key::NONE, 0, &FrameInput::pull},
    {Control::flick, "right", false, olc::Key::NONE, 1, &FrameInput::flick},
    {Control::dropHeavyBall, "x", true, olc::Key::X, 0, &FrameInput::dropHeavyBall},
    {Control::slowMotion, "space", true, olc::Key::SPACE, 0, &FrameInput::slowMotion},
    {Control::quit, "escape", true, olc::Key::ESCAPE, 0, &FrameInput::quit},
};

constexpr std::array<ButtonState FrameInput::*, 5> allFields{
    &FrameInput::pull, &FrameInput::flick, &FrameInput::dropHeavyBall, &FrameInput::slowMotion, &FrameInput::quit};

TEST(Controls, EachControlFeedsItsOwnFieldOnly) {
  // A control added without a row here fails at once instead of going untested.
  ASSERT_EQ(controlCount, std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ControlBinding& binding = bindingOf(row.control);
    EXPECT_EQ(binding.name, row.name);
    EXPECT_EQ(controlNamed(row.name), row.control);
    EXPECT_EQ(binding.isKey(), row.isKey);

    // Down in the engine's own terms (a key or a button number), not through the table.
    olc::FrameSample sample = testing_support::idleFrame(1.0f / 60.0f, 30, 40);
    if (row.isKey) {
      sample.input.keysDown[static_cast<std::size_t>(row.key)] = true;
    } else {
      sample.input.buttonsDown[row.mouseButton] = true;
    }
    EXPECT_TRUE(downFlag(sample.input, row.control));
    // The same sample twice means the control stays down, so the second frame must show it held
    // but no longer pressed.
    const std::vector<testing_support::RecordedFrame> frames =
        testing_support::recordFrames(configurationB, {sample, sample});
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].input.mouseX, 30);
    EXPECT_EQ(frames[0].input.mouseY, 40);
    for (ButtonState FrameInput::*field : allFields) {
      const bool mine = field == row.field;
      // For the row's own field this is {true, false, true}, and for the other four all false. The
      // middle value stays false because nothing is let go.
      EXPECT_EQ(frames[0].input.*field, (ButtonState{mine, false, mine}));
      EXPECT_EQ(frames[1].input.*field, (ButtonState{false, false, mine}));
    }
  }
  EXPECT_EQ(controlNamed("middle"), std::nullopt);
  // Names are matched with their case: "x" is found above, "X" is not.
  EXPECT_EQ(controlNamed("X"), std::nullopt);
}

TEST(Controls, TheKeysReadAreThoseOfTheTable) {
  // Compares the order of the keys as well as which ones they are.
  EXPECT_EQ(controlKeys, (std::array{olc::Key::X, olc::Key::SPACE, olc::Key::ESCAPE}));
}

}  // namespace
