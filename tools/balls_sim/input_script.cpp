#include "tools/balls_sim/input_script.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "tools/balls_sim/exact_number.hpp"
#include "tools/balls_sim/sim_error.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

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

// A field of the script inside a message: it may hold anything, at any length.
std::string quoted(std::string_view field) { return quotedForMessage(field); }

// A key's change is recorded as the platform records it, so that a tap within one frame still
// reaches that frame; a mouse button is only down or up.
void applyToRaw(olc::RawInput& raw, Control control, bool down) {
  const ControlBinding& binding = bindingOf(control);
  if (binding.isKey()) {
    raw.recordKey(binding.key, down);
  } else {
    downFlag(raw, control) = down;
  }
}

// "left, right, x, space or escape": the names a script may use, for its error messages.
std::string controlNameList() {
  std::string list;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (i > 0) list += i + 1 == controls.size() ? " or " : ", ";
    list += controls[i].name;
  }
  return list;
}

// The script's text without a UTF-8 byte-order mark, which some editors put at the start.
std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  return text.starts_with(byteOrderMark) ? text.substr(byteOrderMark.size()) : text;
}

// Hands out the lines of a text one by one, without their newline, counting them from 1.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest(text) {}

  std::optional<std::string_view> next() {
    if (rest.empty()) return std::nullopt;
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    ++number;
    return line;
  }
  std::int64_t lineNumber() const { return number; }

 private:
  std::string_view rest;
  std::int64_t number = 0;
};

// The fields of a line once its comment is cut off.
std::vector<std::string_view> fieldsWithoutComment(std::string_view line) {
  if (const std::size_t comment = line.find('#'); comment != std::string_view::npos) line = line.substr(0, comment);
  return fieldsOf(line);
}

// One line read into an event, or what is wrong with it. `fields` holds at least two.
using EventParse = std::variant<ScriptEvent, std::string>;

EventParse readMove(ScriptEvent event, std::span<const std::string_view> fields) {
  if (fields.size() != 4) return std::string("move takes two coordinates: FRAME move X Y");
  const std::optional<std::int32_t> x = exactNumber<std::int32_t>(fields[2]);
  const std::optional<std::int32_t> y = exactNumber<std::int32_t>(fields[3]);
  if (!x) return quoted(fields[2]) + " is not a pixel coordinate (a whole number)";
  if (!y) return quoted(fields[3]) + " is not a pixel coordinate (a whole number)";
  event.kind = EventKind::move;
  event.x = *x;
  event.y = *y;
  return event;
}

EventParse readControlChange(ScriptEvent event, std::span<const std::string_view> fields) {
  const std::string verb(fields[1]);
  if (fields.size() != 3) return verb + " takes one control: FRAME " + verb + " CONTROL";
  const std::optional<Control> control = controlNamed(fields[2]);
  if (!control) return "unknown control " + quoted(fields[2]) + " (" + controlNameList() + ")";
  event.kind = verb == "press" ? EventKind::press : EventKind::release;
  event.control = *control;
  return event;
}

EventParse readElapsed(ScriptEvent event, std::span<const std::string_view> fields) {
  if (fields.size() != 3) return std::string("elapsed takes one time: FRAME elapsed SECONDS");
  std::variant<float, std::string> seconds = elapsedSecondsFrom(fields[2]);
  if (auto* problem = std::get_if<std::string>(&seconds)) return quoted(fields[2]) + *problem;
  event.kind = EventKind::elapsed;
  event.elapsed = std::get<float>(seconds);
  return event;
}

EventParse readEvent(std::span<const std::string_view> fields, std::int64_t lineNumber) {
  if (fields.size() < 2) {
    return std::string("expected 'FRAME move X Y', 'FRAME press|release CONTROL' or 'FRAME elapsed SECONDS'");
  }
  ScriptEvent event;
  event.line = lineNumber;
  const std::optional<std::uint64_t> frame = exactNumber<std::uint64_t>(fields[0]);
  if (!frame) return quoted(fields[0]) + " is not a frame number (a whole number from 0)";
  event.frame = *frame;

  const std::string_view verb = fields[1];
  if (verb == "move") return readMove(event, fields);
  if (verb == "press" || verb == "release") return readControlChange(event, fields);
  if (verb == "elapsed") return readElapsed(event, fields);
  return "unknown event " + quoted(verb) + " (move, press, release or elapsed)";
}

// What is known about one control while the script is read, to refuse impossible sequences.
struct ControlHistory {
  bool down = false;
  std::int64_t changedOnLine = 0;
  std::optional<std::uint64_t> changedInFrame;
};

// Follows the events in order and refuses those that cannot happen: a frame before the previous
// event's, a press of a control that is down, a release of one that is up, and a mouse button
// pressed and released in one frame (a click no frame could see). A key may go down and up in
// one frame: the engine reports such a tap in that frame.
class EventOrder {
 public:
  std::optional<std::string> check(const ScriptEvent& event) {
    if (previousFrame && event.frame < *previousFrame) {
      return "frame " + std::to_string(event.frame) + " goes backwards (an earlier line is at frame " +
             std::to_string(*previousFrame) + ")";
    }
    previousFrame = event.frame;
    if (event.kind != EventKind::press && event.kind != EventKind::release) return std::nullopt;
    return checkControlChange(event);
  }

 private:
  std::optional<std::string> checkControlChange(const ScriptEvent& event) {
    ControlHistory& history = controls[static_cast<std::size_t>(event.control)];
    const bool press = event.kind == EventKind::press;
    const std::string name = quoted(bindingOf(event.control).name);
    if (press && history.down) {
      return "press of " + name + ", which is already down (pressed on line " + std::to_string(history.changedOnLine) +
             ")";
    }
    if (!press && !history.down) return "release of " + name + ", which is not down";
    if (!bindingOf(event.control).isKey() && history.changedInFrame == event.frame) {
      return "press and release of " + name + " in the same frame " + std::to_string(event.frame) + " (line " +
             std::to_string(history.changedOnLine) + "): the engine would never see it";
    }
    history.down = press;
    history.changedOnLine = event.line;
    history.changedInFrame = event.frame;
    return std::nullopt;
  }

  std::array<ControlHistory, controlCount> controls{};
  std::optional<std::uint64_t> previousFrame;
};

}  // namespace

std::variant<float, std::string> elapsedSecondsFrom(std::string_view field) {
  const std::optional<float> seconds = exactNumber<float>(field);
  if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0f) {
    return std::string(" is not a time in seconds (a finite number from 0)");
  }
  if (*seconds > longestElapsedSeconds) {
    return " is longer than the longest elapsed time, " + dumpFloat(longestElapsedSeconds) + " seconds";
  }
  return *seconds == 0.0f ? 0.0f : *seconds;  // -0 too
}

std::string ScriptError::describe() const { return quotedPath(fileName) + ":" + std::to_string(line) + ": " + message; }

ScriptParse parseScript(std::string_view text, std::string_view fileName) {
  InputScript script;
  EventOrder order;
  LineReader lines(withoutByteOrderMark(text));
  auto refuse = [&](std::string message) -> ScriptParse {
    return ScriptError{std::string(fileName), lines.lineNumber(), std::move(message)};
  };
  while (const std::optional<std::string_view> line = lines.next()) {
    if (lines.lineNumber() == 1) {
      ReplayHeaderRead header = readReplayHeader(*line);
      if (auto* problem = std::get_if<std::string>(&header)) return refuse(std::move(*problem));
      if (const auto* read = std::get_if<ReplayHeader>(&header)) script.header = *read;
    }
    const std::vector<std::string_view> fields = fieldsWithoutComment(*line);
    if (fields.empty()) continue;
    EventParse read = readEvent(fields, lines.lineNumber());
    if (auto* problem = std::get_if<std::string>(&read)) return refuse(std::move(*problem));
    const ScriptEvent& event = std::get<ScriptEvent>(read);
    if (std::optional<std::string> problem = order.check(event)) return refuse(std::move(*problem));
    script.events.push_back(event);
  }
  return script;
}

void appendEventLine(std::string& text, const ScriptEvent& event) {
  std::array<char, 24> frame{};
  const auto [frameEnd, frameError] = std::to_chars(frame.data(), frame.data() + frame.size(), event.frame);
  (void)frameError;  // 24 characters hold every 64-bit number
  text.append(frame.data(), frameEnd);
  switch (event.kind) {
    case EventKind::move:
      text += " move ";
      text += std::to_string(event.x);
      text += ' ';
      text += std::to_string(event.y);
      break;
    case EventKind::press:
    case EventKind::release:
      text += event.kind == EventKind::press ? " press " : " release ";
      text += bindingOf(event.control).name;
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

std::string formatScript(const InputScript& script) {
  std::string text;
  if (script.header) text += formatReplayHeader(*script.header) + "\n";
  for (const ScriptEvent& event : script.events) appendEventLine(text, event);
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
  changesOfFrame.reset();
}

void ScriptCursor::keepKeyChangesOf(std::uint64_t frame) {
  if (changesOfFrame == frame) return;
  current.input.keysWentDown.fill(false);
  current.input.keysWentUp.fill(false);
  changesOfFrame = frame;
}

olc::FrameSample ScriptCursor::sampleFor(std::uint64_t frame) {
  if (lastFrame && frame < *lastFrame) restart();
  lastFrame = frame;
  for (; nextEvent < script.events.size() && script.events[nextEvent].frame <= frame; ++nextEvent) {
    const ScriptEvent& event = script.events[nextEvent];
    // A key's tap belongs to the frame it was written for, and only that frame reports it.
    keepKeyChangesOf(event.frame);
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
  keepKeyChangesOf(frame);
  return current;
}

olc::FrameSample frameSampleAt(const InputScript& script, std::uint64_t frame, float defaultElapsed) {
  return ScriptCursor(script, defaultElapsed).sampleFor(frame);
}
