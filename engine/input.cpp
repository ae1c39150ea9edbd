#include "engine/input.hpp"

#include <algorithm>

namespace olc {
namespace {

// `wentDown` and `wentUp` are the changes the platform kept since the previous frame; a change
// of `down` against the previous frame counts as well, so that a platform (or a test) that
// reports only what is down gets the usual states.
void advance(HWButton& button, bool down, bool wentDown, bool wentUp) {
  button.bPressed = wentDown || (down && !button.bHeld);
  button.bReleased = wentUp || (!down && button.bHeld);
  button.bHeld = down;
}

}  // namespace

void RawInput::recordKey(Key key, bool down) {
  const auto index = static_cast<std::size_t>(key);
  if (keysDown[index] == down) return;
  keysDown[index] = down;
  (down ? keysWentDown : keysWentUp)[index] = true;
}

RawInput RawInput::takeForFrame() {
  RawInput taken = *this;
  keysWentDown.fill(false);
  keysWentUp.fill(false);
  return taken;
}

void InputState::sample(const RawInput& raw, std::int32_t screenWidth, std::int32_t screenHeight) {
  for (std::size_t i = 0; i < keyCount; ++i) advance(keys[i], raw.keysDown[i], raw.keysWentDown[i], raw.keysWentUp[i]);
  for (std::size_t i = 0; i < mouseButtonCount; ++i) advance(buttons[i], raw.buttonsDown[i], false, false);
  mouseX = std::clamp(raw.mouseX, 0, std::max(screenWidth - 1, 0));
  mouseY = std::clamp(raw.mouseY, 0, std::max(screenHeight - 1, 0));
}

}  // namespace olc
