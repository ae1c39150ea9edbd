#pragma once

#include <algorithm>
#include <cstdint>

namespace olc {

// How many window pixels one image pixel spans along one direction: windowPixels / imagePixels
// (a whole factor k is k / 1; a shrunk image, say 1280 / 1366).
struct AxisScale {
  std::int32_t windowPixels = 1;
  std::int32_t imagePixels = 1;
  constexpr bool operator==(const AxisScale&) const = default;
};

// Where the screen image sits in the window and at what size.
struct ViewScale {
  AxisScale x;
  AxisScale y;
  std::int32_t offsetX = 0;  // the image's top-left corner, in window pixels
  std::int32_t offsetY = 0;
  std::int32_t width = 0;  // the size it is shown at, in window pixels
  std::int32_t height = 0;
};

// The image enlarged in each direction by the largest whole factor that fits that direction, and
// centred. An image that does not fit the window at factor 1 (in either direction) is shrunk
// instead, by the one ratio that makes it fit in both (the same in both directions, so that circles
// stay round), and centred; a window of no size counts as one pixel.
constexpr ViewScale fitWholeMultiple(std::int32_t windowW, std::int32_t windowH, std::int32_t screenW,
                                     std::int32_t screenH) {
  windowW = std::max(windowW, 1);
  windowH = std::max(windowH, 1);
  ViewScale view;
  if (screenW <= windowW && screenH <= windowH) {
    view.x = {windowW / screenW, 1};
    view.y = {windowH / screenH, 1};
  } else if (static_cast<std::int64_t>(windowW) * screenH <= static_cast<std::int64_t>(windowH) * screenW) {
    view.x = view.y = {windowW, screenW};  // the width decides
  } else {
    view.x = view.y = {windowH, screenH};
  }
  view.width = static_cast<std::int32_t>(static_cast<std::int64_t>(screenW) * view.x.windowPixels / view.x.imagePixels);
  view.height =
      static_cast<std::int32_t>(static_cast<std::int64_t>(screenH) * view.y.windowPixels / view.y.imagePixels);
  view.offsetX = (windowW - view.width) / 2;
  view.offsetY = (windowH - view.height) / 2;
  return view;
}

// Window pixel to image pixel along one direction, before clamping: the image pixel under the
// window pixel's centre, as nearest-neighbour drawing picks it. Floors, so that the border left
// of or above the image maps below 0.
constexpr std::int32_t windowToImage(std::int32_t windowCoordinate, std::int32_t offset, AxisScale scale) {
  const std::int64_t numerator = (2 * (static_cast<std::int64_t>(windowCoordinate) - offset) + 1) * scale.imagePixels;
  const std::int64_t denominator = 2 * static_cast<std::int64_t>(scale.windowPixels);
  const std::int64_t quotient = numerator / denominator;
  return static_cast<std::int32_t>(numerator % denominator < 0 ? quotient - 1 : quotient);
}

}  // namespace olc
