#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/ball_physics.hpp"
#include "engine/headless_platform.hpp"

namespace sim_test {

// The application with a starting field chosen by the test instead of the configuration's grid.
class ScriptedWorld : public BallPhysics {
 public:
  ScriptedWorld(const BuildConfiguration& buildConfiguration, std::vector<Ball> balls)
      : BallPhysics(buildConfiguration), initialBalls(std::move(balls)) {}

  bool OnUserCreate() override {
    ballList = initialBalls;
    return true;
  }

 private:
  std::vector<Ball> initialBalls;
};

// What is down in one frame and where the pointer is.
struct Controls {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool left = false;
  bool right = false;
  bool keyX = false;
  bool space = false;
  bool escape = false;
};

inline constexpr float normalElapsed = 1.0f / 60.0f;  // seconds: one frame at 60 Hz

inline olc::FrameSample frameWith(const Controls& controls, float elapsed = normalElapsed) {
  olc::FrameSample sample;
  sample.elapsed = elapsed;
  sample.input.mouseX = controls.x;
  sample.input.mouseY = controls.y;
  sample.input.buttonsDown[0] = controls.left;
  sample.input.buttonsDown[1] = controls.right;
  sample.input.keysDown[static_cast<std::size_t>(olc::Key::X)] = controls.keyX;
  sample.input.keysDown[static_cast<std::size_t>(olc::Key::SPACE)] = controls.space;
  sample.input.keysDown[static_cast<std::size_t>(olc::Key::ESCAPE)] = controls.escape;
  return sample;
}

inline std::vector<olc::FrameSample> framesWith(std::initializer_list<Controls> script, float elapsed = normalElapsed) {
  std::vector<olc::FrameSample> frames;
  for (const Controls& controls : script) frames.push_back(frameWith(controls, elapsed));
  return frames;
}

}  // namespace sim_test
