/*
 * Builds lists of frame samples that play scripted key presses and mouse drags. A shared helper
 * makes each sample with the fixed frame time and a pointer position, and the scripts then set
 * keys or buttons on it. Nothing is random, so equal arguments give equal scripts.
 */
#include "tests/contacts/contact_script.hpp"

namespace contact_script {

namespace {

constexpr std::size_t leftButton = olc::leftMouseButton;
constexpr std::size_t rightButton = olc::rightMouseButton;
constexpr auto xKey = static_cast<std::size_t>(olc::Key::X);

olc::FrameSample frame(std::int32_t x, std::int32_t y) {
  olc::FrameSample sample;
  sample.elapsed = frameTime;
  sample.input.mouseX = x;
  sample.input.mouseY = y;
  return sample;
}

}  // namespace

std::vector<olc::FrameSample> idle(std::int32_t count) {
  return std::vector<olc::FrameSample>(static_cast<std::size_t>(count), frame(0, 0));
}

std::vector<olc::FrameSample> xStorm(std::int32_t heavyBalls, std::int32_t framesApart, std::int32_t framesAfter) {
  std::vector<olc::FrameSample> frames;
  for (std::int32_t ball = 0; ball < heavyBalls; ++ball) {
    for (std::int32_t f = 0; f < framesApart; ++f) {
      olc::FrameSample sample = frame(0, 0);
      // With framesApart 1 no frame has X up, so the key stays down from one ball to the next.
      sample.input.keysDown[xKey] = f == 0;
      frames.push_back(sample);
    }
  }
  append(frames, idle(framesAfter));
  return frames;
}

std::vector<olc::FrameSample> mouseFlicks(const BuildConfiguration& configuration, std::int32_t flicks,
                                          std::int32_t framesEach) {
  std::vector<olc::FrameSample> frames;
  const std::int32_t w = configuration.screenWidth;
  const std::int32_t h = configuration.screenHeight;
  for (std::int32_t flick = 0; flick < 2 * flicks; ++flick) {
    // Points spread over the width, in the lower part of the screen where the balls gather.
    const std::int32_t x = (w / 7) * (1 + flick % 6) + 3 * flick;
    // For h = 660 the start lies between 429 and 648: flick 6 gives 648 - 222 % 220 = 646. The
    // height must be at least 3, or the remainder divides by zero.
    const std::int32_t y = h - 12 - (flick * 37) % (h / 3);
    const std::size_t button = flick % 2 == 0 ? rightButton : leftButton;
    for (std::int32_t f = 0; f < framesEach; ++f) {
      // The pointer travels up and sideways while the button is held; the last frame releases it.
      olc::FrameSample sample = frame(x + 9 * f, y - 23 * f);
      // With framesEach 3 the button is down, down, up; with 1 it never goes down.
      sample.input.buttonsDown[button] = f + 1 < framesEach;
      frames.push_back(sample);
    }
  }
  return frames;
}

void append(std::vector<olc::FrameSample>& to, const std::vector<olc::FrameSample>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

}  // namespace contact_script
