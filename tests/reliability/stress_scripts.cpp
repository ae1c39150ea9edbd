/*
 * Builds fixed stress scripts frame by frame: each frame starts from an idle one with every
 * control up, then sets the controls it holds down.
 */
#include "tests/reliability/stress_scripts.hpp"

namespace reliability {
namespace {

constexpr float frameTime = 1.0f / 60.0f;  // s: a display at 60 Hz

ScriptFrame idleAt(std::int32_t x, std::int32_t y) {
  ScriptFrame frame;
  frame.elapsed = frameTime;
  frame.mouseX = x;
  frame.mouseY = y;
  return frame;
}

void setDown(ScriptFrame& frame, Control control, bool down) { frame.down[static_cast<std::size_t>(control)] = down; }

}  // namespace

Script heavyBallRain(const BuildConfiguration& configuration, std::size_t balls) {
  Script script;
  for (std::size_t f = 0; f < 2 * balls; ++f) {
    ScriptFrame frame = idleAt(configuration.screenWidth - 1, configuration.screenHeight - 1);
    // For 3 balls, X is down in frames 0, 2 and 4 of 6.
    setDown(frame, Control::x, f % 2 == 0);
    script.push_back(frame);
  }
  return script;
}

Script holdWhileSpawning(std::int32_t x, std::int32_t y, std::size_t frames, std::size_t spawnEvery) {
  Script script;
  for (std::size_t f = 0; f < frames; ++f) {
    ScriptFrame frame = idleAt(x, y);
    // spawnEvery must not be 0, and at 1 X never comes up again, so it counts as one press.
    setDown(frame, Control::x, f >= 2 && f % spawnEvery == 0);
    setDown(frame, Control::left, f >= 1);
    script.push_back(frame);
  }
  return script;
}

}  // namespace reliability
