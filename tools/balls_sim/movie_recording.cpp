#include "tools/balls_sim/movie_recording.hpp"

#include <optional>
#include <stdexcept>
#include <utility>

#ifdef BALLS_HAVE_GIF
#include "tools/balls_sim/gif_movie.hpp"

struct MovieRecording::State {
  State(const SimOptions& options, const InputScript& script)
      : movie(options.configuration.screenWidth, options.configuration.screenHeight, options.movieEvery,
              options.movieScale),
        frameTimes(script, options.elapsed) {}

  GifMovie movie;
  ScriptCursor frameTimes;
  std::optional<std::string> error;  // from a frame: reported after the run, as the engine thread must not throw
};

MovieRecording::MovieRecording(const SimOptions& options, const InputScript& script)
    : state(std::make_unique<State>(options, script)) {}

olc::HeadlessPlatform::FrameObserver MovieRecording::observer(olc::HeadlessPlatform::FrameObserver next) {
  return [this, next = std::move(next)](std::uint64_t frame, const olc::Sprite& picture) {
    if (!state->error) {
      try {
        state->movie.addFrame(frame, state->frameTimes.sampleFor(frame).elapsed, picture);
      } catch (const std::runtime_error& failure) {
        state->error = failure.what();
      }
    }
    if (next) next(frame, picture);
  };
}

std::variant<std::vector<unsigned char>, std::string> MovieRecording::finish(const olc::Sprite& lastPicture) {
  if (state->error) return *state->error;
  try {
    return state->movie.finish(lastPicture);
  } catch (const std::runtime_error& failure) {
    return std::string(failure.what());
  }
}

#else

struct MovieRecording::State {};

MovieRecording::MovieRecording(const SimOptions&, const InputScript&) {}

olc::HeadlessPlatform::FrameObserver MovieRecording::observer(olc::HeadlessPlatform::FrameObserver next) {
  return next;
}

std::variant<std::vector<unsigned char>, std::string> MovieRecording::finish(const olc::Sprite&) {
  return std::string("this balls-sim is built without giflib and cannot write GIF movies");
}

#endif

MovieRecording::~MovieRecording() = default;
