#pragma once

#include <cstdint>
#include <vector>

#include "config/build_configuration.hpp"
#include "engine/platform.hpp"

namespace contact_script {

inline constexpr float frameTime = 1.0f / 60.0f;  // seconds: a 60 Hz display

// `count` frames with nothing pressed.
std::vector<olc::FrameSample> idle(std::int32_t count);

// Drops `heavyBalls` heavy balls with X, one every `framesApart` frames (X down for one frame, up
// for the rest), then waits `framesAfter` frames.
std::vector<olc::FrameSample> xStorm(std::int32_t heavyBalls, std::int32_t framesApart, std::int32_t framesAfter);

// Mouse flicks over the screen: the right button goes down on a point of the lower half (where
// the pile lies), is held while the pointer moves away, and is released; left-button pulls
// alternate with them. `flicks` of each, `framesEach` frames apiece.
std::vector<olc::FrameSample> mouseFlicks(const BuildConfiguration& configuration, std::int32_t flicks,
                                          std::int32_t framesEach);

void append(std::vector<olc::FrameSample>& to, const std::vector<olc::FrameSample>& more);

}  // namespace contact_script
