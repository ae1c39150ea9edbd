#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace olc {

// The whole keyboard, named by what a key types or does rather than where it sits: each platform
// maps its own key codes onto these, and an application asks for the ones it reads.
// One group of keys a line.
// clang-format off
enum class Key : std::uint8_t {
  NONE,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  K0, K1, K2, K3, K4, K5, K6, K7, K8, K9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  UP, DOWN, LEFT, RIGHT,
  SPACE, TAB, SHIFT, CTRL, INS, DEL, HOME, END, PGUP, PGDN,
  BACK, ESCAPE, RETURN, ENTER, PAUSE, SCROLL,
  NP0, NP1, NP2, NP3, NP4, NP5, NP6, NP7, NP8, NP9,
  NP_MUL, NP_DIV, NP_ADD, NP_SUB, NP_DECIMAL,
  PERIOD, EQUALS, COMMA, MINUS,
  OEM_1, OEM_2, OEM_3, OEM_4, OEM_5, OEM_6, OEM_7, OEM_8,
  CAPS_LOCK,
  ENUM_END
};
// clang-format on
inline constexpr std::size_t keyCount = static_cast<std::size_t>(Key::ENUM_END);

// Mouse buttons, as GetMouse numbers them.
inline constexpr std::uint32_t leftMouseButton = 0;
inline constexpr std::uint32_t rightMouseButton = 1;
inline constexpr std::uint32_t middleMouseButton = 2;
inline constexpr std::size_t mouseButtonCount = 3;

// The state of one key or button for the current frame.
struct HWButton {
  bool bPressed = false;   // went down since the previous frame
  bool bReleased = false;  // went up since the previous frame
  bool bHeld = false;      // is down (true in the frame of the press, false in that of the release)
  constexpr bool operator==(const HWButton&) const = default;
};

// What a platform reports at the start of a frame: which controls are down now, which keys
// went down or up since the previous frame took this state, and where the pointer is, in pixels
// of the screen image (not yet clamped).
struct RawInput {
  std::array<bool, keyCount> keysDown{};
  // A key tapped between two frames (down and up again before the next frame looks) must still
  // reach that frame as a press: a person's tap is shorter than a slow frame. So key changes are
  // kept until a frame has taken them. Mouse buttons keep no such memory: a click too short for
  // any frame to see is not one the program could act on (it needs the pointer held).
  std::array<bool, keyCount> keysWentDown{};
  std::array<bool, keyCount> keysWentUp{};
  std::array<bool, mouseButtonCount> buttonsDown{};
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;

  // A key's down or up event as the platform receives it. A down of a key that is already down
  // (the keyboard's auto-repeat) and an up of one that is up change nothing.
  void recordKey(Key key, bool down);
  // The state for the frame about to run. The key changes it hands on are forgotten here, so
  // that the next frame sees only what happens after this one took its state.
  RawInput takeForFrame();
};

// Turns successive raw samples into per-frame button states: bPressed when the control went
// down since the previous frame, bReleased when it went up, bHeld while it is down now. A key
// that went down and up again between two frames reports bPressed and bReleased in the next
// frame, with bHeld false; two such taps are one press. A mouse button that goes down and up
// between two samples is never seen.
struct InputState {
  std::array<HWButton, keyCount> keys{};
  std::array<HWButton, mouseButtonCount> buttons{};
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;

  void sample(const RawInput& raw, std::int32_t screenWidth, std::int32_t screenHeight);
};

}  // namespace olc
