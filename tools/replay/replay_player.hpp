#pragma once

#include <cstdint>
#include <optional>

#include "app/ball_physics.hpp"
#include "config/build_configuration.hpp"
#include "engine/input.hpp"
#include "engine/sprite.hpp"
#include "sim/world.hpp"
#include "tools/balls_sim/input_script.hpp"

// A replay played in a world of its own, started from the starting field and stepped one frame at
// a time with the script's input, sampled as the engine samples a platform's and run as the
// program runs its frames: the same bits as balls-sim's run of the script, whatever else runs
// beside it.
class ReplayPlayer {
 public:
  ReplayPlayer(const BuildConfiguration& configuration, InputScript script);

  // The frames it plays: the header's, or for a script without one up to its last event's frame.
  std::uint64_t framesToPlay() const { return frameCount; }
  std::uint64_t framesPlayed() const { return played; }
  // Every frame played, or one read ESC (its frame ran whole, as in the program).
  bool finished() const { return played >= frameCount || escapeRead; }
  bool endedByEscape() const { return escapeRead; }
  const std::optional<ReplayHeader>& header() const { return replayHeader; }

  // Plays the next frame, unless finished, and draws it into `target` (the configuration's size),
  // its sub-steps in `form` (both give the same bits).
  void playFrame(olc::Sprite& target, SubStepForm form = buildSubStepForm);
  // The world as it stands (the starting field before the first frame) drawn into `target`.
  void draw(olc::Sprite& target) const;

  const World& replayedWorld() const { return replayWorld; }

 private:
  std::optional<ReplayHeader> replayHeader;
  std::uint64_t frameCount = 0;
  ScriptCursor cursor;  // owns the events: a long replay's are kept once
  World replayWorld;
  olc::InputState input;
  std::uint64_t played = 0;
  bool escapeRead = false;
};
