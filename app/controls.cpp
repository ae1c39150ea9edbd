#include "app/controls.hpp"

namespace {

constexpr bool listedInOrder() {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (static_cast<std::size_t>(controls[i].control) != i) return false;
  }
  return true;
}
// bindingOf uses the enum value as an index, so a row out of place would silently read another
// control's key.
static_assert(listedInOrder(), "controls[i] must be the binding of Control i");

ButtonState buttonState(olc::HWButton button) { return {button.bPressed, button.bReleased, button.bHeld}; }

// Raw may be const or not, so one lookup serves both forms of downFlag.
template <class Raw>
auto& flagOf(Raw& raw, Control control) {
  const ControlBinding& binding = bindingOf(control);
  return binding.isKey() ? raw.keysDown[static_cast<std::size_t>(binding.key)] : raw.buttonsDown[binding.mouseButton];
}

}  // namespace

std::optional<Control> controlNamed(std::string_view name) {
  for (const ControlBinding& binding : controls) {
    if (binding.name == name) return binding.control;
  }
  return std::nullopt;
}

bool& downFlag(olc::RawInput& raw, Control control) { return flagOf(raw, control); }

bool downFlag(const olc::RawInput& raw, Control control) { return flagOf(raw, control); }

FrameInput readFrameInput(const olc::InputState& state) {
  FrameInput input;
  input.mouseX = state.mouseX;
  input.mouseY = state.mouseY;
  for (const ControlBinding& binding : controls) {
    input.*binding.field = buttonState(binding.isKey() ? state.keys[static_cast<std::size_t>(binding.key)]
                                                       : state.buttons[binding.mouseButton]);
  }
  return input;
}

FrameInput readFrameInput(const olc::PixelGameEngine& engine) {
  FrameInput input;
  input.mouseX = engine.GetMouseX();
  input.mouseY = engine.GetMouseY();
  for (const ControlBinding& binding : controls) {
    input.*binding.field =
        buttonState(binding.isKey() ? engine.GetKey(binding.key) : engine.GetMouse(binding.mouseButton));
  }
  return input;
}
