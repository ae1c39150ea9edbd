#include <SDL.h>

#include "engine/window_system.hpp"

namespace olc {

// Windows has no display to lose while the program runs: its window system is part of the
// system itself.
struct WindowSystemStart::Watch {};

WindowSystemStart::WindowSystemStart(const EngineSettings&) {
  // Per monitor, as Windows 10 and later measure it; SDL falls back to the older forms of DPI
  // awareness where the system has only those.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

WindowSystemStart::~WindowSystemStart() = default;

bool WindowSystemStart::makesOpenGlWindowFirst() { return false; }

}  // namespace olc
