#include "tools/balls_sim/scripted_run.hpp"

#include <memory>
#include <optional>
#include <utility>

namespace {

// Chosen by the build (tools/balls_sim/CMakeLists.txt says why).
constexpr olc::FrameDriver frameDriver = olc::FrameDriver::BALLS_SIM_FRAME_DRIVER;

}  // namespace

olc::rcode runScripted(BallPhysics& app, const InputScript& script, std::uint64_t frames, float defaultElapsed,
                       ScriptedFrameObserver afterFrame, std::function<bool()> keepGoing) {
  if (constructEngine(app, app.world.configuration) != olc::OK) return olc::FAIL;
  // The one cursor over the script: the platform asks it for a frame's input, and the observer is
  // handed what it gave (both on the thread that runs the frames, one frame after the other).
  struct Shared {
    ScriptCursor cursor;
    olc::FrameSample handed;
  };
  auto shared = std::make_shared<Shared>(Shared{ScriptCursor(script, defaultElapsed), {}});
  olc::HeadlessPlatform platform(
      [shared, frames, keepGoing = std::move(keepGoing)](std::uint64_t frame) -> std::optional<olc::FrameSample> {
        if (frame >= frames || (keepGoing && !keepGoing())) return std::nullopt;
        shared->handed = shared->cursor.sampleFor(frame);
        return shared->handed;
      },
      frameDriver);
  if (afterFrame) {
    platform.afterFrame = [shared, afterFrame = std::move(afterFrame)](std::uint64_t frame, const olc::Sprite& drawn) {
      afterFrame(frame, shared->handed, drawn);
    };
  }
  return app.Start(platform);
}
