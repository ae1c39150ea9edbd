#include "engine/input.hpp"

#include <algorithm>

namespace olc {
namespace {

void advance(HWButton& button, bool down) {
  button.bPressed = down && !button.bHeld;
  button.bReleased = !down && button.bHeld;
  button.bHeld = down;
}

}  // namespace

void InputState::sample(const RawInput& raw, std::int32_t screenWidth, std::int32_t screenHeight) {
  for (std::size_t i = 0; i < keyCount; ++i) advance(keys[i], raw.keysDown[i]);
  for (std::size_t i = 0; i < mouseButtonCount; ++i) advance(buttons[i], raw.buttonsDown[i]);
  mouseX = std::clamp(raw.mouseX, 0, std::max(screenWidth - 1, 0));
  mouseY = std::clamp(raw.mouseY, 0, std::max(screenHeight - 1, 0));
}

}  // namespace olc
