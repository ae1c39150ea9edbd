/*
 * Drives an engine application from prepared frame samples on the headless platform. runHeadless
 * plays them into the complete application, while recordFrames plays them into a small engine that
 * stores what readFrameInput yields in each frame. In both, the engine is constructed before Start
 * runs, and the platform takes over the samples.
 */
#include "tests/support/world_run.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "app/controls.hpp"

namespace testing_support {

olc::rcode runHeadless(BallPhysics& app, std::vector<olc::FrameSample> frames,
                       olc::HeadlessPlatform::FrameObserver afterFrame) {
  // A failed construction returns before a platform exists, so no sample is played and afterFrame
  // is not called.
  if (constructEngine(app, app.world.configuration) != olc::OK) {
    return olc::FAIL;
  }
  olc::HeadlessPlatform platform(std::move(frames));
  platform.afterFrame = std::move(afterFrame);
  return app.Start(platform);
}

namespace {

// An engine that only notes what the application would read of its input in every frame.
class InputRecorder : public olc::PixelGameEngine {
 public:
  bool OnUserCreate() override { return true; }
  bool OnUserUpdate(float elapsed) override {
    frames.push_back({readFrameInput(*this), elapsed});
    return true;
  }
  std::vector<RecordedFrame> frames;
};

}  // namespace

std::vector<RecordedFrame> recordFrames(const BuildConfiguration& configuration, std::vector<olc::FrameSample> frames) {
  InputRecorder recorder;
  EXPECT_EQ(constructEngine(recorder, configuration), olc::OK);
  olc::HeadlessPlatform platform(std::move(frames));
  EXPECT_EQ(recorder.Start(platform), olc::OK) << recorder.LastError();
  // A member of a local is not moved implicitly on return, so without std::move the vector would
  // be copied.
  return std::move(recorder.frames);
}

olc::FrameSample idleFrame(float elapsed, std::int32_t x, std::int32_t y) {
  olc::FrameSample sample;
  sample.elapsed = elapsed;
  sample.input.mouseX = x;
  sample.input.mouseY = y;
  return sample;
}

}  // namespace testing_support
