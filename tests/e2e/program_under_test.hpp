#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/build_configuration.hpp"
#include "tests/e2e/child_process.hpp"
#include "tests/e2e/virtual_screen.hpp"

namespace e2e {

// Generous bounds for a busy two-core machine with other tests running: configuration C's
// brute-force frames take about a second each even on an idle one.
inline constexpr std::chrono::seconds windowTimeout{60};
inline constexpr std::chrono::seconds exitTimeout{60};

// The executables this build made, with their configurations.
struct BuiltProgram {
  BuildConfiguration configuration;
  std::string path;
};
std::vector<BuiltProgram> builtPrograms();
std::optional<BuiltProgram> builtProgram(char configurationName);

// One run of a program on a virtual screen of its own.
struct ProgramRun {
  VirtualScreen screen;
  ChildProcess process;

  ProgramRun(const BuiltProgram& program, const std::vector<std::string>& arguments = {});

  // Waits until the window's title carries a frame count, that is until frames are being shown.
  std::optional<FoundWindow> waitForCountingTitle(std::chrono::milliseconds timeout = windowTimeout);
  // Holds the key until the program has seen it (a tap shorter than a frame is not seen), then
  // lets go. Returns false if the program took no notice in `timeout`.
  bool holdKeyUntil(unsigned long keysym, const std::function<bool()>& noticed,
                    std::chrono::milliseconds timeout);
};

// Where the image should appear on the 2560 x 1440 screen.
struct Placement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t scale = 1;
};

// The screen-sized image as the program drew it, read back from a screenshot at `placement`
// (one screen pixel of every block of scale x scale).
struct ImageView {
  const Screenshot* shot = nullptr;
  Placement placement;
  std::int32_t width() const { return placement.width / placement.scale; }
  std::int32_t height() const { return placement.height / placement.scale; }
  Rgb at(std::int32_t x, std::int32_t y) const {
    return shot->at(placement.x + x * placement.scale, placement.y + y * placement.scale);
  }
};

inline constexpr Rgb magenta{255, 0, 255};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb selectedColour{22, 36, 46};

}  // namespace e2e
