// Per-frame button states from successive samples of what is down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.hpp"

namespace {

using olc::HWButton;

constexpr HWButton up{false, false, false};
constexpr HWButton pressed{true, false, true};
constexpr HWButton held{false, false, true};
constexpr HWButton released{false, true, false};

std::string describe(const HWButton& b) {
  return std::string("{pressed ") + (b.bPressed ? "1" : "0") + ", released " + (b.bReleased ? "1" : "0") + ", held " +
         (b.bHeld ? "1" : "0") + "}";
}

// What a platform sees at the start of each frame ('1' down, '0' up), and the state each frame
// must report. (A press and release between two samples never shows in a sample at all: the
// window's event handling is tested for that.)
struct Sequence {
  const char* what;
  std::string downAtFrames;
  std::vector<HWButton> expected;
};

const Sequence sequences[] = {
    {"never pressed", "000", {up, up, up}},
    {"press, hold, release", "01110", {up, pressed, held, held, released}},
    {"down from the first frame", "11", {pressed, held}},
    {"released for one frame", "11011", {pressed, held, released, pressed, held}},
    {"one-frame press", "0100", {up, pressed, released, up}},
};

// Every control goes through the same rule; run each sequence on each of them, with the others
// doing something else, so that no control's state leaks into another's.
TEST(InputState, ButtonAndKeyStatesOverSequencesOfFrames) {
  for (const Sequence& sequence : sequences) {
    for (std::size_t control = 0; control < olc::keyCount + olc::mouseButtonCount; ++control) {
      SCOPED_TRACE(std::string(sequence.what) + ", control " + std::to_string(control));
      olc::InputState state;
      for (std::size_t frame = 0; frame < sequence.downAtFrames.size(); ++frame) {
        olc::RawInput raw;
        const bool down = sequence.downAtFrames[frame] == '1';
        // Every other control is held all along.
        raw.keysDown.fill(true);
        raw.buttonsDown.fill(true);
        if (control < olc::keyCount) {
          raw.keysDown[control] = down;
        } else {
          raw.buttonsDown[control - olc::keyCount] = down;
        }
        state.sample(raw, 100, 100);
        const HWButton seen = control < olc::keyCount ? state.keys[control] : state.buttons[control - olc::keyCount];
        EXPECT_EQ(seen, sequence.expected[frame]) << "frame " << frame << ": " << describe(seen);
        for (std::size_t other = 0; other < olc::keyCount + olc::mouseButtonCount; ++other) {
          if (other == control) continue;
          const HWButton otherState = other < olc::keyCount ? state.keys[other] : state.buttons[other - olc::keyCount];
          EXPECT_EQ(otherState, frame == 0 ? pressed : held) << "other control " << other << ", frame " << frame;
        }
      }
    }
  }
}

// A platform that records key events as they come (RawInput::recordKey) and hands each frame
// its state with takeForFrame: what a key did between two frames reaches the next frame.
struct KeyFrame {
  const char* what;
  std::vector<bool> eventsBefore;  // true down, false up, in the order they arrive
  HWButton expected;
};

TEST(InputState, KeyEventsBetweenFramesReachTheNextFrame) {
  constexpr HWButton tapped{true, true, false};
  constexpr HWButton repressed{true, true, true};
  const KeyFrame frames[] = {
      {"nothing yet", {}, up},
      {"a tap shorter than a frame", {true, false}, tapped},
      {"the tap is reported once", {}, up},
      {"two taps are one press", {true, false, true, false}, tapped},
      {"down", {true}, pressed},
      {"auto-repeat adds nothing", {true, true, true}, held},
      {"still down", {}, held},
      {"let go and pressed again", {false, true}, repressed},
      {"held on", {}, held},
      {"up", {false}, released},
      {"an up while up changes nothing", {false}, up},
  };
  for (std::size_t key = 0; key < olc::keyCount; ++key) {
    SCOPED_TRACE("key " + std::to_string(key));
    olc::RawInput raw;
    olc::InputState state;
    for (const KeyFrame& frame : frames) {
      for (bool down : frame.eventsBefore) raw.recordKey(static_cast<olc::Key>(key), down);
      const olc::RawInput taken = raw.takeForFrame();
      state.sample(taken, 100, 100);
      EXPECT_EQ(state.keys[key], frame.expected) << frame.what << ": " << describe(state.keys[key]);
      // What was handed on is forgotten; what is down stays down.
      EXPECT_FALSE(raw.keysWentDown[key] || raw.keysWentUp[key]) << frame.what;
      EXPECT_EQ(raw.keysDown[key], taken.keysDown[key]) << frame.what;
      for (std::size_t other = 0; other < olc::keyCount; ++other) {
        if (other == key) continue;
        EXPECT_EQ(state.keys[other], up) << frame.what << ", other key " << other;
      }
    }
  }
}

struct PointerCase {
  std::int32_t rawX, rawY;
  std::int32_t expectedX, expectedY;
};

TEST(InputState, PointerIsClampedToTheImage) {
  // A 1160 x 660 image: pixels 0..1159 and 0..659.
  const PointerCase cases[] = {
      {0, 0, 0, 0},        {1159, 659, 1159, 659}, {580, 330, 580, 330}, {-1, -1, 0, 0},
      {-500, 300, 0, 300}, {1160, 660, 1159, 659}, {5000, -7, 1159, 0},  {300, 9999, 300, 659},
  };
  for (const PointerCase& c : cases) {
    olc::InputState state;
    olc::RawInput raw;
    raw.mouseX = c.rawX;
    raw.mouseY = c.rawY;
    state.sample(raw, 1160, 660);
    EXPECT_EQ(state.mouseX, c.expectedX) << c.rawX << "," << c.rawY;
    EXPECT_EQ(state.mouseY, c.expectedY) << c.rawX << "," << c.rawY;
  }
}

}  // namespace
