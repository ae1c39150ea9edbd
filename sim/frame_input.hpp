#pragma once

#include <cstdint>

// The state of one key or mouse button in one frame.
struct ButtonState {
  bool bPressed = false;   // went down since the previous frame
  bool bReleased = false;  // went up since the previous frame
  bool bHeld = false;      // is down (true in the frame of the press, false in that of the release)
  constexpr bool operator==(const ButtonState&) const = default;
};

// Everything the simulation reads of the user in one frame, taken once before the frame's first
// sub-step and the same in all of them: the pointer in pixels of the screen image, and the controls.
struct FrameInput {
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;
  ButtonState leftButton;
  ButtonState rightButton;
  ButtonState keyX;
  ButtonState keySpace;
  ButtonState keyEscape;
  constexpr bool operator==(const FrameInput&) const = default;
};
