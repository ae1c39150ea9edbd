#pragma once

#include <algorithm>
#include <cstdint>

namespace olc {

// Where the screen image sits in the window: enlarged in each direction by the largest whole
// factor that fits that direction (at least 1) and centred.
struct ViewScale {
  std::int32_t scaleX = 1;
  std::int32_t scaleY = 1;
  std::int32_t offsetX = 0;
  std::int32_t offsetY = 0;
};

constexpr ViewScale fitWholeMultiple(std::int32_t windowW, std::int32_t windowH, std::int32_t screenW,
                                     std::int32_t screenH) {
  ViewScale view;
  view.scaleX = std::max(windowW / screenW, 1);
  view.scaleY = std::max(windowH / screenH, 1);
  view.offsetX = (windowW - screenW * view.scaleX) / 2;
  view.offsetY = (windowH - screenH * view.scaleY) / 2;
  return view;
}

// Window pixel to image pixel, before clamping; floors so that the border left of or above the
// image maps below 0.
constexpr std::int32_t windowToImage(std::int32_t windowCoordinate, std::int32_t offset, std::int32_t scale) {
  const std::int32_t shifted = windowCoordinate - offset;
  return shifted >= 0 ? shifted / scale : -((-shifted + scale - 1) / scale);
}

}  // namespace olc
