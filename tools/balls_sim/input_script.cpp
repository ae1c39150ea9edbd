#include "tools/balls_sim/input_script.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "tools/balls_sim/exact_number.hpp"

namespace {

constexpr std::array<std::string_view, controlCount> controlNames{"left", "right", "x", "space", "escape"};

constexpr std::string_view whiteSpace = " \t\r\v\f";

std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(whiteSpace, at);
    if (at == std::string_view::npos) break;
    const std::size_t end = line.find_first_of(whiteSpace, at);
    fields.push_back(line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return fields;
}

std::string quoted(std::string_view field) {
  // Built by appending: GCC 12 warns wrongly (-Wrestrict) about "'" + std::string + "'".
  std::string text;
  text.reserve(field.size() + 2);
  text.push_back('\'');
  text.append(field);
  text.push_back('\'');
  return text;
}

void applyToRaw(olc::RawInput& raw, Control control, bool down) {
  switch (control) {
    case Control::left: raw.buttonsDown[0] = down; break;
    case Control::right: raw.buttonsDown[1] = down; break;
    case Control::x: raw.keysDown[static_cast<std::size_t>(olc::Key::X)] = down; break;
    case Control::space: raw.keysDown[static_cast<std::size_t>(olc::Key::SPACE)] = down; break;
    case Control::escape: raw.keysDown[static_cast<std::size_t>(olc::Key::ESCAPE)] = down; break;
  }
}

// What is known about one control while the script is read, to refuse impossible sequences.
struct ControlHistory {
  bool down = false;
  std::int32_t changedOnLine = 0;
  std::optional<std::uint64_t> changedInFrame;
};

}  // namespace

std::string_view controlName(Control control) { return controlNames[static_cast<std::size_t>(control)]; }

std::optional<Control> controlNamed(std::string_view name) {
  for (std::size_t i = 0; i < controlNames.size(); ++i) {
    if (controlNames[i] == name) return static_cast<Control>(i);
  }
  return std::nullopt;
}

std::string ScriptError::describe() const { return fileName + ":" + std::to_string(line) + ": " + message; }

ScriptParse parseScript(std::string_view text, std::string_view fileName) {
  InputScript script;
  std::array<ControlHistory, controlCount> controls{};
  std::optional<std::uint64_t> previousFrame;
  std::int32_t lineNumber = 0;

  auto refuse = [&](std::string message) -> ScriptParse {
    return ScriptError{std::string(fileName), lineNumber, std::move(message)};
  };

  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    const std::size_t lineEnd = text.find('\n', lineStart);
    std::string_view line = text.substr(lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
    lineStart = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    ++lineNumber;

    if (const std::size_t comment = line.find('#'); comment != std::string_view::npos) line = line.substr(0, comment);
    const std::vector<std::string_view> fields = fieldsOf(line);
    if (fields.empty()) continue;
    if (fields.size() < 2) {
      return refuse("expected 'FRAME move X Y', 'FRAME press|release CONTROL' or 'FRAME elapsed SECONDS'");
    }

    ScriptEvent event;
    event.line = lineNumber;
    const std::optional<std::uint64_t> frame = exactNumber<std::uint64_t>(fields[0]);
    if (!frame) return refuse(quoted(fields[0]) + " is not a frame number (a whole number from 0)");
    event.frame = *frame;

    const std::string_view verb = fields[1];
    if (verb == "move") {
      if (fields.size() != 4) return refuse("move takes two coordinates: FRAME move X Y");
      const std::optional<std::int32_t> x = exactNumber<std::int32_t>(fields[2]);
      const std::optional<std::int32_t> y = exactNumber<std::int32_t>(fields[3]);
      if (!x) return refuse(quoted(fields[2]) + " is not a pixel coordinate (a whole number)");
      if (!y) return refuse(quoted(fields[3]) + " is not a pixel coordinate (a whole number)");
      event.kind = EventKind::move;
      event.x = *x;
      event.y = *y;
    } else if (verb == "press" || verb == "release") {
      if (fields.size() != 3) return refuse(std::string(verb) + " takes one control: FRAME " + std::string(verb) + " CONTROL");
      const std::optional<Control> control = controlNamed(fields[2]);
      if (!control) return refuse("unknown control " + quoted(fields[2]) + " (left, right, x, space or escape)");
      event.kind = verb == "press" ? EventKind::press : EventKind::release;
      event.control = *control;
    } else if (verb == "elapsed") {
      if (fields.size() != 3) return refuse("elapsed takes one time: FRAME elapsed SECONDS");
      const std::optional<float> seconds = exactNumber<float>(fields[2]);
      if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0f) {
        return refuse(quoted(fields[2]) + " is not a time in seconds (a finite number from 0)");
      }
      event.kind = EventKind::elapsed;
      event.elapsed = *seconds;
    } else {
      return refuse("unknown event " + quoted(verb) + " (move, press, release or elapsed)");
    }

    if (previousFrame && event.frame < *previousFrame) {
      return refuse("frame " + std::to_string(event.frame) + " goes backwards (an earlier line is at frame " +
                    std::to_string(*previousFrame) + ")");
    }
    previousFrame = event.frame;

    if (event.kind == EventKind::press || event.kind == EventKind::release) {
      ControlHistory& history = controls[static_cast<std::size_t>(event.control)];
      const bool press = event.kind == EventKind::press;
      const std::string name = quoted(controlName(event.control));
      if (press && history.down) {
        return refuse("press of " + name + ", which is already down (pressed on line " +
                      std::to_string(history.changedOnLine) + ")");
      }
      if (!press && !history.down) return refuse("release of " + name + ", which is not down");
      if (history.changedInFrame == event.frame) {
        return refuse("press and release of " + name + " in the same frame " + std::to_string(event.frame) +
                      " (line " + std::to_string(history.changedOnLine) + "): the engine would never see it");
      }
      history.down = press;
      history.changedOnLine = lineNumber;
      history.changedInFrame = event.frame;
    }
    script.events.push_back(event);
  }
  return script;
}

std::string formatScript(const InputScript& script) {
  std::string text;
  for (const ScriptEvent& event : script.events) {
    text += std::to_string(event.frame);
    switch (event.kind) {
      case EventKind::move:
        text += " move " + std::to_string(event.x) + " " + std::to_string(event.y);
        break;
      case EventKind::press:
      case EventKind::release:
        text += event.kind == EventKind::press ? " press " : " release ";
        text += controlName(event.control);
        break;
      case EventKind::elapsed: {
        std::array<char, 32> seconds{};
        const int length = std::snprintf(seconds.data(), seconds.size(), "%.9g", static_cast<double>(event.elapsed));
        text += " elapsed ";
        text.append(seconds.data(), static_cast<std::size_t>(length));
        break;
      }
    }
    text += '\n';
  }
  return text;
}

ScriptCursor::ScriptCursor(InputScript inputScript, float elapsed)
    : script(std::move(inputScript)), defaultElapsed(elapsed) {
  restart();
}

void ScriptCursor::restart() {
  nextEvent = 0;
  lastFrame.reset();
  current = olc::FrameSample{};
  current.elapsed = defaultElapsed;
}

olc::FrameSample ScriptCursor::sampleFor(std::uint64_t frame) {
  if (lastFrame && frame < *lastFrame) restart();
  lastFrame = frame;
  for (; nextEvent < script.events.size() && script.events[nextEvent].frame <= frame; ++nextEvent) {
    const ScriptEvent& event = script.events[nextEvent];
    switch (event.kind) {
      case EventKind::move:
        current.input.mouseX = event.x;
        current.input.mouseY = event.y;
        break;
      case EventKind::press: applyToRaw(current.input, event.control, true); break;
      case EventKind::release: applyToRaw(current.input, event.control, false); break;
      case EventKind::elapsed: current.elapsed = event.elapsed; break;
    }
  }
  return current;
}

olc::FrameSample frameSampleAt(const InputScript& script, std::uint64_t frame, float defaultElapsed) {
  return ScriptCursor(script, defaultElapsed).sampleFor(frame);
}

std::vector<olc::FrameSample> frameSamples(const InputScript& script, std::uint64_t count, float defaultElapsed) {
  ScriptCursor cursor(script, defaultElapsed);
  std::vector<olc::FrameSample> samples;
  samples.reserve(count);
  for (std::uint64_t frame = 0; frame < count; ++frame) samples.push_back(cursor.sampleFor(frame));
  return samples;
}
