#pragma once

#include <memory>

#include "engine/platform.hpp"

namespace olc {

// What the desktop window (sdl_platform.cpp) leaves to the operating system's side, one file per
// system: window_system_linux.cpp (X11) and window_system_windows.cpp.
//
// Made before SDL starts its video and held until the window and its renderer are made:
// - on Linux it installs the lost display's handler for the rest of the run (x11_display.hpp),
//   watches for crashes of the OpenGL driver on a closed connection while it is held, and names
//   the video drivers that show a window on a screen, so that SDL never falls back to its
//   off-screen driver;
// - on Windows it leaves the video driver and the renderer (Direct3D) to SDL's own choice and
//   makes the process aware of the monitor's scaling, so that the window is measured in the
//   monitor's own pixels: otherwise Windows draws it at 100 % and stretches it, blurred, to 125
//   or 150 %, and the image would no longer sit on whole pixels.
class WindowSystemStart {
 public:
  explicit WindowSystemStart(const EngineSettings& settings);
  ~WindowSystemStart();
  WindowSystemStart(const WindowSystemStart&) = delete;
  WindowSystemStart& operator=(const WindowSystemStart&) = delete;

  // Whether the window is made for SDL's OpenGL renderer first (Linux, where SDL would otherwise
  // make a second window for it) or SDL chooses the renderer itself.
  static bool makesOpenGlWindowFirst();

 private:
  struct Watch;
  std::unique_ptr<Watch> watch;
};

}  // namespace olc
