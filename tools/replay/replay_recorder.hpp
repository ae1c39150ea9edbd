#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/frame_input.hpp"
#include "sim/world.hpp"
#include "tools/balls_sim/input_script.hpp"

// Keeps, from the first frame, what each live frame was given as the lines of a balls-sim script:
// the elapsed time whenever its bits change, the pointer whenever it moves, and the presses and
// releases that give the frame's button states back when balls-sim samples the script (a key tapped
// between two frames is a press and a release in that frame). The script always starts from the
// starting field, so once the text would outgrow what balls-sim reads the recorder stops for good
// (a newest stretch alone could not be replayed) and keeps the world hash where it stopped.
class ReplayRecorder {
 public:
  // Room kept for the header and the comments that replay() puts before the events.
  static constexpr std::size_t roomForHeader = 4096;

  // `limitBytes`: the most the whole replay may take.
  explicit ReplayRecorder(char configuration, std::size_t limitBytes = longestScriptBytes);

  // Before a frame runs: the input and elapsed time it is about to get, and the world as the
  // previous frame left it (read only when the recorder stops here, for the header's hash).
  void recordFrame(const FrameInput& input, float elapsed, const World& before);

  std::uint64_t frames() const { return framesRecorded; }
  bool stopped() const { return stoppedHash.has_value(); }
  // The events' text so far, in bytes.
  std::size_t bytes() const { return eventBytes; }

  // The whole replay as a script: the header (frames recorded, the world hash after the last of
  // them: `now`'s when the recorder still runs, which must be the world after that frame), then
  // `comments` (each line starting with '#', no personal data), then the events.
  std::string replay(const World& now, std::string_view comments = {}) const;

 private:
  void keepEventLines(const std::string& lines);

  char configuration;
  std::size_t eventLimit;
  std::vector<std::string> chunks;  // the events' text; filled chunks are never moved or copied
  std::size_t eventBytes = 0;
  std::uint64_t framesRecorded = 0;
  std::optional<std::uint64_t> stoppedHash;

  // What the previous frame was given.
  FrameInput previousInput;
  std::optional<float> previousElapsed;
  // Reused, so that a frame allocates nothing once they have grown.
  std::vector<ScriptEvent> frameEvents;
  std::string frameLines;
};

// The events that make `input` out of the frame before's (`before`), for the frame `frame`, in
// the order a script writes them. The pointer and the buttons only: the elapsed time is apart.
void appendInputEvents(std::vector<ScriptEvent>& events, std::uint64_t frame, const FrameInput& before,
                       const FrameInput& input);
