#include "engine/pixel_game_engine.hpp"

#include <memory>

namespace olc {

// In a file of its own, so that only programs that open a window pull in makeWindowPlatform and
// need a window library; the tests and tools link the engine without one.
rcode PixelGameEngine::Start() {
  std::unique_ptr<Platform> platform = makeWindowPlatform();
  return Start(*platform);
}

}  // namespace olc
