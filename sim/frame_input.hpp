#pragma once

#include <cstdint>

// The state of one control in one frame.
struct ButtonState {
  bool pressed = false;   // went down since the previous frame
  bool released = false;  // went up since the previous frame
  bool held = false;      // is down (true in the frame of the press, false in that of the release)
  constexpr bool operator==(const ButtonState&) const = default;
};

// Everything the simulation reads of the user in one frame, taken once before the frame's first
// sub-step and the same in all of them: the pointer in pixels of the screen image, and the controls,
// named by what they do (which key or button feeds each is the application's choice).
struct FrameInput {
  std::int32_t mouseX = 0;
  std::int32_t mouseY = 0;
  ButtonState pull;           // a press picks the ball under the pointer; while held, pulls it there
  ButtonState flick;          // a press picks the ball under the pointer; the release launches it there
  ButtonState dropHeavyBall;  // a press drops a heavy ball at the spawn point
  ButtonState slowMotion;     // while held, the next frame runs at a fifth of the speed
  ButtonState quit;           // a press ends the program after this frame
  constexpr bool operator==(const FrameInput&) const = default;
};
