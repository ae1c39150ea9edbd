#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/ball_physics.hpp"
#include "config/build_configuration.hpp"
#include "engine/sprite.hpp"
#include "sim/frame_input.hpp"
#include "sim/world.hpp"
#include "tools/replay/replay_player.hpp"
#include "tools/replay/replay_recorder.hpp"

// The program's frames as a page runs them with replays: every live frame recorded from the first
// on, and a replay played instead of the live frames while one is open. The live world is paused
// meanwhile, not restarted: it goes on where it was once the person goes back to live play, and
// only its own frames are recorded. ESC in the player ends the replay, not the program.
class ReplaySession {
 public:
  explicit ReplaySession(const BuildConfiguration& configuration);

  // One frame of the program in place of BallPhysics::OnUserUpdate, with the engine's input of
  // this frame: the live world's frame, recorded, or the replay's next frame, drawn into
  // `target`, its sub-steps in `form` (both give the same bits). False when the live world read
  // ESC (the program ends).
  bool frame(World& live, const FrameInput& engineInput, float elapsed, olc::Sprite& target,
             SubStepForm form = buildSubStepForm);

  // The recording as a replay to save: its header, the comments (each line '#'), the events.
  // Between frames, so that `live` is the world after the last recorded frame.
  std::string save(const World& live, std::string_view comments) const;

  // Opens a script to play from the next frame on; the reason when it cannot be played (the
  // tool's message and line, or a replay of another configuration).
  std::optional<std::string> open(std::string_view fileName, std::string_view text);
  // Ends the replay, if one is open; the next frame is a live one.
  void backToLive();

  bool replaying() const { return player.has_value(); }
  const ReplayRecorder& recorder() const { return recording; }
  const std::optional<ReplayPlayer>& replay() const { return player; }
  // How the last replay ended, once it has: "escape" when ESC ended it early.
  bool replayEndedByEscape() const { return escapeEndedReplay; }

  // The session as one line of JSON for the page: live or replay, frames, the recording's state,
  // the world hash of the world shown (and, in a replay, the hash its header names).
  std::string status(const World& live) const;

 private:
  const BuildConfiguration& configuration;
  ReplayRecorder recording;
  std::optional<ReplayPlayer> player;
  std::optional<std::string> playedFile;
  bool escapeEndedReplay = false;
  FrameInput lastLiveInput;  // what the live world's previous frame was given
};

// What a live frame is given when the engine's input is `engine` and the live world's previous
// frame was given `previous`: the engine's own input unless frames ran in between that the live
// world did not see (a replay's). A control that went down in those is seen only once it is
// pressed again; one that went up there is released in this frame. So the live world sees every
// control go down and up in turn, as a script can say it.
FrameInput liveInputAfter(const FrameInput& previous, const FrameInput& engine);
