#include "tools/balls_sim/movie_recording.hpp"

#include <optional>
#include <stdexcept>
#include <utility>

#include "tools/balls_sim/sim_error.hpp"

#ifdef BALLS_HAVE_GIF
#include "tools/balls_sim/gif_movie.hpp"

struct MovieRecording::State {
  explicit State(const SimOptions& options)
      : movie(options.configuration.screenWidth, options.configuration.screenHeight, options.movieEvery,
              options.movieScale),
        path(options.moviePath.value_or("")) {}

  GifMovie movie;
  std::string path;
  std::optional<std::string> error;  // from a frame: reported after the run, as the engine thread must not throw
};

MovieRecording::MovieRecording(const SimOptions& options) {
  try {
    state = std::make_unique<State>(options);
  } catch (const std::runtime_error& failure) {
    throw fileError(quotedPath(options.moviePath.value_or("")) + ": " + failure.what());
  }
}

ScriptedFrameObserver MovieRecording::observer(ScriptedFrameObserver next) {
  return
      [this, next = std::move(next)](std::uint64_t frame, const olc::FrameSample& input, const olc::Sprite& picture) {
        if (!state->error) {
          try {
            state->movie.addFrame(frame, input.elapsed, picture);
          } catch (const std::runtime_error& failure) {
            state->error = failure.what();
          }
        }
        if (next) next(frame, input, picture);
      };
}

std::vector<unsigned char> MovieRecording::finish(const olc::Sprite& lastPicture) {
  if (state->error) throw fileError(quotedPath(state->path) + ": " + *state->error);
  try {
    return state->movie.finish(lastPicture);
  } catch (const std::runtime_error& failure) {
    throw fileError(quotedPath(state->path) + ": " + failure.what());
  }
}

#else

struct MovieRecording::State {};

MovieRecording::MovieRecording(const SimOptions&) {}

ScriptedFrameObserver MovieRecording::observer(ScriptedFrameObserver next) { return next; }

std::vector<unsigned char> MovieRecording::finish(const olc::Sprite&) {
  throw fileError("--movie: this balls-sim is built without giflib and cannot write GIF movies");
}

#endif

// Defaulted here because unique_ptr can delete State only where that type is complete.
MovieRecording::~MovieRecording() = default;
