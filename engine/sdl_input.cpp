#include "engine/sdl_input.hpp"

#include <SDL.h>

#include <cstddef>
#include <optional>

namespace olc {
namespace {

std::optional<Key> keyFor(SDL_Keycode code) {
  switch (code) {
    case SDLK_x: return Key::X;
    case SDLK_SPACE: return Key::SPACE;
    case SDLK_ESCAPE: return Key::ESCAPE;
    default: return std::nullopt;
  }
}

std::optional<std::size_t> buttonFor(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return std::nullopt;
  }
}

void placePointer(RawInput& raw, std::int32_t windowX, std::int32_t windowY, const ViewScale& view) {
  raw.mouseX = windowToImage(windowX, view.offsetX, view.x);
  raw.mouseY = windowToImage(windowY, view.offsetY, view.y);
}

}  // namespace

void recordInputEvent(RawInput& raw, const SDL_Event& event, const ViewScale& view) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (std::optional<Key> key = keyFor(event.key.keysym.sym)) raw.recordKey(*key, event.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (std::optional<std::size_t> button = buttonFor(event.button.button)) {
        raw.buttonsDown[*button] = event.type == SDL_MOUSEBUTTONDOWN;
      }
      placePointer(raw, event.button.x, event.button.y, view);
      break;
    case SDL_MOUSEMOTION: placePointer(raw, event.motion.x, event.motion.y, view); break;
    default: break;
  }
}

}  // namespace olc
