#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/input.hpp"
#include "engine/pixel_game_engine.hpp"
#include "sim/frame_input.hpp"

// The program's controls, the one list of them: for each, the engine key or mouse button it is
// read from, the FrameInput field it feeds and its name in balls-sim's scripts. readFrameInput
// reads the engine through it, the scripts name and press controls through it, and controlKeys
// (below) tells a platform which keys the program takes. A new control is a field of FrameInput,
// a value here and a row of `controls`.
enum class Control : std::uint8_t { pull, flick, dropHeavyBall, slowMotion, quit };

struct ControlBinding {
  Control control;
  std::string_view name;           // as a script writes it
  olc::Key key;                    // the key it is read from; Key::NONE for a mouse button
  std::uint32_t mouseButton;       // the mouse button (as GetMouse numbers them), when not a key
  ButtonState FrameInput::*field;  // what it feeds

  constexpr bool isKey() const { return key != olc::Key::NONE; }
};

constexpr ControlBinding keyControl(Control control, std::string_view name, olc::Key key,
                                    ButtonState FrameInput::*field) {
  return {control, name, key, 0, field};
}

constexpr ControlBinding mouseControl(Control control, std::string_view name, std::uint32_t button,
                                      ButtonState FrameInput::*field) {
  return {control, name, olc::Key::NONE, button, field};
}

// In the order of Control.
inline constexpr std::array controls{
    mouseControl(Control::pull, "left", olc::leftMouseButton, &FrameInput::pull),
    mouseControl(Control::flick, "right", olc::rightMouseButton, &FrameInput::flick),
    keyControl(Control::dropHeavyBall, "x", olc::Key::X, &FrameInput::dropHeavyBall),
    keyControl(Control::slowMotion, "space", olc::Key::SPACE, &FrameInput::slowMotion),
    keyControl(Control::quit, "escape", olc::Key::ESCAPE, &FrameInput::quit),
};
inline constexpr std::size_t controlCount = controls.size();

constexpr const ControlBinding& bindingOf(Control control) { return controls[static_cast<std::size_t>(control)]; }

// The keys the program reads, in the order of `controls`: a platform that must not take every key
// from its host (the browser page, whose own keys such as F5 and Tab should keep working) takes these.
inline constexpr std::size_t controlKeyCount = [] {
  std::size_t count = 0;
  for (const ControlBinding& binding : controls) count += binding.isKey() ? 1 : 0;
  return count;
}();
inline constexpr std::array controlKeys = [] {
  std::array<olc::Key, controlKeyCount> keys{};
  std::size_t next = 0;
  for (const ControlBinding& binding : controls) {
    if (binding.isKey()) keys[next++] = binding.key;
  }
  return keys;
}();

// The control a script calls `name`, if any.
std::optional<Control> controlNamed(std::string_view name);

// The flag of a platform's raw sample that says whether the control is down: for tools and tests
// that make samples of their own.
bool& downFlag(olc::RawInput& raw, Control control);
bool downFlag(const olc::RawInput& raw, Control control);

// What the simulation reads of the engine's input states in the current frame.
FrameInput readFrameInput(const olc::PixelGameEngine& engine);
// The same of input states sampled outside an engine (a replay's), as the engine samples them.
FrameInput readFrameInput(const olc::InputState& input);
