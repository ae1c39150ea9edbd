#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/build_configuration.hpp"
#include "tests/e2e/child_process.hpp"
#include "tests/e2e/virtual_screen.hpp"

namespace e2e {

// The sanitizer the programs were built with ("", "address" or "thread"): it sets how slow
// their frames are.
inline constexpr std::string_view sanitizer = BALLS_E2E_SANITIZER;
inline constexpr int slowdown = sanitizer == "thread" ? 6 : sanitizer == "address" ? 3 : 1;

// Bounds on waits for what the program shows, generous for a busy two-core machine with other
// tests running: configuration C's frames take about a second each even on an idle one, the
// first frame count comes after a whole second of frames, a sanitizer multiplies all of it, and
// on two loaded cores a window once took over 72 s to show its count. Every wait ends as soon as
// what it waits for shows, so a passing test never waits for these bounds; they only end a
// failing one.
inline constexpr std::chrono::seconds windowTimeout{120 * slowdown};
inline constexpr std::chrono::seconds exitTimeout{120 * slowdown};

// The executables this build made, with their configurations.
struct BuiltProgram {
  BuildConfiguration configuration;
  std::string path;
};
std::vector<BuiltProgram> builtPrograms();
std::optional<BuiltProgram> builtProgram(char configurationName);

// The environment a program runs in: the given X display (none: no display at all), and nothing
// else that could pick another way of showing a window.
EnvironmentChanges programEnvironment(std::optional<std::string> display);

// One run of a program on a virtual screen of its own.
struct ProgramRun {
  VirtualScreen screen;
  ChildProcess process;

  explicit ProgramRun(const BuiltProgram& program, const std::vector<std::string>& arguments = {},
                      ScreenSize screenSize = {});

  // Waits until the window's title carries a frame count, that is until frames are being shown.
  std::optional<FoundWindow> waitForCountingTitle(std::chrono::milliseconds timeout = windowTimeout);
  // The first screenshot that shows any of the magenta background: the title can change just
  // before the frame that goes with it reaches the screen.
  Screenshot waitForPicture(std::chrono::milliseconds timeout = windowTimeout);
  // Holds the key until the program has seen it (a tap shorter than a frame is not seen), then
  // lets go. Returns false if the program took no notice in `timeout`.
  bool holdKeyUntil(unsigned long keysym, const std::function<bool()>& noticed, std::chrono::milliseconds timeout);
};

inline constexpr Rgb magenta{255, 0, 255};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb selectedColour{22, 36, 46};

// Where the image should appear on the 2560 x 1440 screen.
struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t scaleX = 1;  // window pixels per image pixel, across
  std::int32_t scaleY = 1;  // and down: each direction takes the largest whole factor that fits it
};

// The screen-sized image as the program drew it, read back from a screenshot at `placement`
// (one screen pixel of every block of scaleX x scaleY).
struct ImageView {
  const Screenshot* shot = nullptr;
  Placement placement;
  std::int32_t width() const { return placement.width / placement.scaleX; }
  std::int32_t height() const { return placement.height / placement.scaleY; }
  Rgb at(std::int32_t x, std::int32_t y) const {
    return shot->at(placement.x + x * placement.scaleX, placement.y + y * placement.scaleY);
  }
};

}  // namespace e2e
