#include "tools/balls_sim/scripted_run.hpp"

#include <memory>
#include <optional>
#include <utility>

namespace {

// Chosen by the build (tools/balls_sim/CMakeLists.txt says why).
constexpr olc::FrameDriver frameDriver = olc::FrameDriver::BALLS_SIM_FRAME_DRIVER;

}  // namespace

olc::rcode runScripted(BallPhysics& app, const InputScript& script, std::uint64_t frames, float defaultElapsed,
                       olc::HeadlessPlatform::FrameObserver afterFrame, std::function<bool()> keepGoing) {
  if (constructEngine(app, app.world.configuration) != olc::OK) return olc::FAIL;
  auto cursor = std::make_shared<ScriptCursor>(script, defaultElapsed);
  olc::HeadlessPlatform platform(
      [cursor, frames, keepGoing = std::move(keepGoing)](std::uint64_t frame) -> std::optional<olc::FrameSample> {
        if (frame >= frames || (keepGoing && !keepGoing())) return std::nullopt;
        return cursor->sampleFor(frame);
      },
      frameDriver);
  platform.afterFrame = std::move(afterFrame);
  return app.Start(platform);
}
