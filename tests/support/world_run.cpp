#include "tests/support/world_run.hpp"

#include <bit>
#include <utility>

namespace testing_support {

olc::rcode runHeadless(BallPhysics& app, std::vector<olc::FrameSample> frames,
                       olc::HeadlessPlatform::FrameObserver afterFrame) {
  if (app.Construct(app.configuration.screenWidth, app.configuration.screenHeight, 1, 1, true, false, true) != olc::OK) {
    return olc::FAIL;
  }
  olc::HeadlessPlatform platform(std::move(frames));
  platform.afterFrame = std::move(afterFrame);
  return app.Start(platform);
}

olc::FrameSample idleFrame(float elapsed, std::int32_t x, std::int32_t y) {
  olc::FrameSample sample;
  sample.elapsed = elapsed;
  sample.input.mouseX = x;
  sample.input.mouseY = y;
  return sample;
}

namespace {

struct Fnv1a {
  std::uint64_t value = 14695981039346656037ull;
  void add(std::uint32_t word) {
    for (int byte = 0; byte < 4; ++byte) {
      value ^= (word >> (8 * byte)) & 0xFFu;
      value *= 1099511628211ull;
    }
  }
  void add(float f) { add(std::bit_cast<std::uint32_t>(f)); }
};

}  // namespace

std::uint64_t hashWorld(const BallPhysics& app) {
  Fnv1a hash;
  hash.add(static_cast<std::uint32_t>(app.ballList.size()));
  for (const Ball& ball : app.ballList) {
    for (float field : {ball.x, ball.y, ball.vx, ball.vy, ball.ax, ball.ay, ball.radius, ball.mass, ball.gravity}) {
      hash.add(field);
    }
    hash.add(static_cast<std::uint32_t>(ball.id));
  }
  hash.add(app.selectedBall ? static_cast<std::uint32_t>(*app.selectedBall) : 0xFFFFFFFFu);
  hash.add(app.timeScale);
  return hash.value;
}

}  // namespace testing_support
