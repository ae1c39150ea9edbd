#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/controls.hpp"
#include "engine/platform.hpp"
#include "tools/balls_sim/replay_header.hpp"

// An input script: what the mouse and the keys do, frame by frame, for a headless run. Frames
// count from 0, the first OnUserUpdate. One event a line:
//   F move X Y         the pointer is at image pixel (X, Y) from frame F on
//   F press C          control C goes down in frame F (C: left, right, x, space, escape)
//   F release C        control C goes up in frame F; a key (not a mouse button) may go down
//                      and up in one frame, a tap that frame reports as pressed and released
//   F elapsed S        the elapsed time handed to OnUserUpdate is S seconds from frame F on
// `#` starts a comment; blank lines are allowed. A first line that starts "# balls replay:" is a
// replay's header (tools/balls_sim/replay_header.hpp) and must be one. The script only says which controls are down
// in which frame; the engine's own input sampling turns that into bPressed, bHeld and bReleased.

// The longest elapsed time a frame may be handed, from the command line or a script: the
// program's own frame clock never hands on more than 0.1 s, and far longer frames would only
// carry the balls out of any range a float holds.
inline constexpr float longestElapsedSeconds = 5.0f;

// An elapsed time as a script's `elapsed` event or --elapsed spells it: the seconds, or what is
// wrong with it, to follow the quoted field in a message. "-0" is read as 0: it is a spelling of
// no time at all, and a negative zero would give the run other bits than 0 does (-0 velocities).
std::variant<float, std::string> elapsedSecondsFrom(std::string_view field);

// The longest script read, in bytes: far more than any run needs (a million frames with an event
// each take some 20 MB), and short enough that reading it costs little memory.
inline constexpr std::size_t longestScriptBytes = std::size_t{64} << 20;

// The controls, their names and where each is read from are the program's (app/controls.hpp).

enum class EventKind : std::uint8_t { move, press, release, elapsed };

struct ScriptEvent {
  std::uint64_t frame = 0;
  EventKind kind = EventKind::move;
  Control control = Control::pull;  // press and release
  std::int32_t x = 0;               // move: not clamped here; the engine clamps to the image
  std::int32_t y = 0;
  float elapsed = 0.0f;   // elapsed: seconds, from 0 to longestElapsedSeconds
  std::int64_t line = 0;  // where it was written, counting from 1
};

// The events in the order written, which is also frame order (frames never go backwards), and
// the header of a recorded session.
struct InputScript {
  std::vector<ScriptEvent> events;
  std::optional<ReplayHeader> header;
};

struct ScriptError {
  std::string fileName;
  std::int64_t line = 0;  // counting from 1
  std::string message;

  std::string describe() const;  // "'FILE':LINE: message", the name quoted as quotedPath shows it
};

using ScriptParse = std::variant<InputScript, ScriptError>;

// Reads a whole script, or gives the first line that is wrong (its fields quoted and cut as
// quotedForMessage does): one that does not parse, a frame
// that goes backwards, a press of a control already down, a release of one that is up, or a
// press and release of one mouse button in the same frame (the engine could never see that
// click). A UTF-8 byte-order mark at the start is skipped.
ScriptParse parseScript(std::string_view text, std::string_view fileName);

// The script as text, its header (if any) and one event a line, that parseScript reads back to the
// same script (times with nine significant digits keep their bits). For tools that make scripts
// of their own.
std::string formatScript(const InputScript& script);
// One event's line, with its newline, appended to `text`.
void appendEventLine(std::string& text, const ScriptEvent& event);

// Plays a script forward: the platform's sample of each frame. Asking for an earlier frame than
// the last one starts again from the beginning, so any order is correct and the usual one, frame
// after frame, costs only the events in between.
class ScriptCursor {
 public:
  ScriptCursor(InputScript script, float defaultElapsed);

  olc::FrameSample sampleFor(std::uint64_t frame);

 private:
  void restart();
  // Forgets the key changes of any frame but `frame`.
  void keepKeyChangesOf(std::uint64_t frame);

  InputScript script;
  float defaultElapsed;
  std::size_t nextEvent = 0;
  std::optional<std::uint64_t> lastFrame;
  olc::FrameSample current;
  std::optional<std::uint64_t> changesOfFrame;  // the frame whose key changes `current` holds
};

// The sample of one frame; `defaultElapsed` holds until the script's first elapsed event.
olc::FrameSample frameSampleAt(const InputScript& script, std::uint64_t frame, float defaultElapsed);
