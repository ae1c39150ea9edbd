#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/headless_platform.hpp"
#include "tools/balls_sim/command_line.hpp"
#include "tools/balls_sim/scripted_run.hpp"

class GifMovie;

// balls-sim's --movie: every frame's picture, as the run draws it, with the elapsed time the
// script handed that frame, into a GIF. Where giflib is not built in nothing is recorded and
// finish fails with the reason (the command line refuses --movie there first).
class MovieRecording {
 public:
  // A SimError naming the movie and the reason when the writer cannot be made.
  explicit MovieRecording(const SimOptions& options);
  ~MovieRecording();
  MovieRecording(const MovieRecording&) = delete;
  MovieRecording& operator=(const MovieRecording&) = delete;

  // Records each frame, then hands it on to `next` (which may be empty). The recording must
  // outlive the run.
  ScriptedFrameObserver observer(ScriptedFrameObserver next);
  // After the run: the whole file, given the picture of the last frame (or the only picture when
  // no frame ran). A SimError naming the movie and the reason when it cannot be made.
  std::vector<unsigned char> finish(const olc::Sprite& lastPicture);

 private:
  struct State;
  std::unique_ptr<State> state;
};
