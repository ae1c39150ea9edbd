#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/ball_physics.hpp"
#include "app/controls.hpp"
#include "engine/headless_platform.hpp"

namespace sim_test {

// Under a sanitizer every frame costs tens of times more: long runs shrink or are left out.
#if defined(BALLS_SANITIZED)
inline constexpr bool sanitized = true;
#else
inline constexpr bool sanitized = false;
#endif

// A world that starts from balls chosen by the test instead of the configuration's grid.
inline World worldWith(const BuildConfiguration& configuration, std::vector<Ball> balls,
                       const WorldSettings& settings = {}) {
  World world(configuration, settings);
  world.ballList = std::move(balls);
  return world;
}

// What is down in one frame and where the pointer is.
struct Controls {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool pull = false;
  bool flick = false;
  bool dropHeavyBall = false;
  bool slowMotion = false;
  bool quit = false;
};

inline constexpr float normalElapsed = 1.0f / 60.0f;  // seconds: one frame at 60 Hz

inline olc::FrameSample frameWith(const Controls& controls, float elapsed = normalElapsed) {
  olc::FrameSample sample;
  sample.elapsed = elapsed;
  sample.input.mouseX = controls.x;
  sample.input.mouseY = controls.y;
  downFlag(sample.input, Control::pull) = controls.pull;
  downFlag(sample.input, Control::flick) = controls.flick;
  downFlag(sample.input, Control::dropHeavyBall) = controls.dropHeavyBall;
  downFlag(sample.input, Control::slowMotion) = controls.slowMotion;
  downFlag(sample.input, Control::quit) = controls.quit;
  return sample;
}

inline std::vector<olc::FrameSample> framesWith(std::initializer_list<Controls> script, float elapsed = normalElapsed) {
  std::vector<olc::FrameSample> frames;
  for (const Controls& controls : script) frames.push_back(frameWith(controls, elapsed));
  return frames;
}

}  // namespace sim_test
