#include "tools/replay/replay_recorder.hpp"

#include <array>

#include "app/controls.hpp"
#include "sim/bit_pieces.hpp"
#include "sim/world_hash.hpp"
#include "tools/balls_sim/replay_header.hpp"

namespace {

// A chunk of the events' text: big enough that a long session has few of them, small enough that
// starting one costs a frame nothing.
constexpr std::size_t chunkBytes = std::size_t{1} << 20;

// The presses and releases, in order, that turn a control held (`wasHeld`) or not at the end of
// the previous frame into `state` when balls-sim samples them in one frame: a key changed in that
// frame is reported pressed, released or both (a tap), held as it stands at the frame's end.
// Up to three changes: a key held, released, pressed again and released once more between two
// frames is reported pressed and released, not held.
struct Changes {
  std::array<bool, 3> downs{};  // true: a press, false: a release
  std::size_t count = 0;
};

Changes changesFor(bool wasHeld, const ButtonState& state) {
  Changes changes;
  bool down = wasHeld;
  const auto change = [&](bool to) {
    changes.downs[changes.count++] = to;
    down = to;
  };
  if (wasHeld) {
    if (state.released || state.pressed) change(false);
    if (state.pressed) change(true);
  } else {
    if (state.pressed || state.released) change(true);
    if (state.released) change(false);
  }
  if (down != state.held) change(state.held);
  return changes;
}

// A control that neither went down nor up and is held as it was.
bool unchanged(const ButtonState& before, const ButtonState& state) {
  return state == ButtonState{false, false, before.held};
}

}  // namespace

void appendInputEvents(std::vector<ScriptEvent>& events, std::uint64_t frame, const FrameInput& before,
                       const FrameInput& input) {
  if (input.mouseX != before.mouseX || input.mouseY != before.mouseY) {
    ScriptEvent move;
    move.frame = frame;
    move.kind = EventKind::move;
    move.x = input.mouseX;
    move.y = input.mouseY;
    events.push_back(move);
  }
  for (const ControlBinding& binding : controls) {
    const ButtonState& state = input.*binding.field;
    const ButtonState& previous = before.*binding.field;
    if (unchanged(previous, state)) continue;
    const Changes changes = changesFor(previous.held, state);
    for (std::size_t i = 0; i < changes.count; ++i) {
      ScriptEvent change;
      change.frame = frame;
      change.kind = changes.downs[i] ? EventKind::press : EventKind::release;
      change.control = binding.control;
      events.push_back(change);
    }
  }
}

ReplayRecorder::ReplayRecorder(char recordedConfiguration, std::size_t limitBytes)
    : configuration(recordedConfiguration), eventLimit(limitBytes > roomForHeader ? limitBytes - roomForHeader : 0) {}

void ReplayRecorder::recordFrame(const FrameInput& input, float elapsed, const World& before) {
  if (stopped()) return;
  const std::uint64_t frame = framesRecorded;
  frameLines.clear();
  if (!previousElapsed || bitCast<std::uint32_t>(*previousElapsed) != bitCast<std::uint32_t>(elapsed)) {
    ScriptEvent time;
    time.frame = frame;
    time.kind = EventKind::elapsed;
    time.elapsed = elapsed;
    appendEventLine(frameLines, time);
  }
  frameEvents.clear();
  appendInputEvents(frameEvents, frame, previousInput, input);
  for (const ScriptEvent& event : frameEvents) appendEventLine(frameLines, event);
  if (eventBytes + frameLines.size() > eventLimit) {
    stoppedHash = hashWorld(before);
    return;
  }
  keepEventLines(frameLines);
  previousInput = input;
  previousElapsed = elapsed;
  framesRecorded = frame + 1;
}

void ReplayRecorder::keepEventLines(const std::string& lines) {
  if (lines.empty()) return;
  if (chunks.empty() || chunks.back().size() + lines.size() > chunks.back().capacity()) {
    chunks.emplace_back();
    chunks.back().reserve(chunkBytes > lines.size() ? chunkBytes : lines.size());
  }
  chunks.back() += lines;
  eventBytes += lines.size();
}

std::string ReplayRecorder::replay(const World& now, std::string_view comments) const {
  const ReplayHeader header{configuration, framesRecorded, stoppedHash ? *stoppedHash : hashWorld(now)};
  std::string text = formatReplayHeader(header) + "\n";
  text += comments;
  if (!comments.empty() && comments.back() != '\n') text += '\n';
  text.reserve(text.size() + eventBytes);
  for (const std::string& chunk : chunks) text += chunk;
  return text;
}
