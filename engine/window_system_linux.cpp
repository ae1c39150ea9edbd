#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/window_system.hpp"
#include "engine/x11_display.hpp"

namespace olc {

namespace {

// The video drivers that show a window on a screen, in the order SDL prefers them. SDL would
// otherwise fall back to its off-screen driver when there is no display, and the program would
// run invisibly instead of failing. Wayland is only tried inside a Wayland session: its client
// library prints a line of its own when it finds none. SDL_VIDEODRIVER in the environment still
// takes precedence over this choice.
std::string screenVideoDrivers() {
  std::string drivers = "x11";
  if (std::getenv("WAYLAND_DISPLAY") != nullptr) drivers += ",wayland";
  return drivers + ",KMSDRM";
}

}  // namespace

// Making the window and the renderer loads the OpenGL driver, which can crash on a connection
// the server has closed.
struct WindowSystemStart::Watch {
  DisplayLossWatch displayLoss;
};

WindowSystemStart::WindowSystemStart(const EngineSettings& settings) {
  // Before the display is opened: the server may go away at any moment, the first request too.
  endProcessWhenTheDisplayIsLost(settings.fatalFailureLine("the display was lost"));
  watch = std::make_unique<Watch>();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, screenVideoDrivers().c_str());
}

WindowSystemStart::~WindowSystemStart() = default;

bool WindowSystemStart::makesOpenGlWindowFirst() { return true; }

}  // namespace olc
