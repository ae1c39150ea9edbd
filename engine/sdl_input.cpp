#include "engine/sdl_input.hpp"

#include <SDL.h>

#include <cstddef>
#include <optional>

namespace olc {
namespace {

// Keys by what they type or do (SDL's key codes follow the keyboard layout), not by where they
// sit: on a French keyboard the key that types A is Key::A. Both keys of a pair (left and right
// SHIFT) are the one engine key. The punctuation keys that have no name of their own go to the
// OEM keys in the order of a US keyboard.
std::optional<Key> keyFor(SDL_Keycode code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::K0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  // SDL numbers the keypad 1 to 9 and then 0.
  if (code >= SDLK_KP_1 && code <= SDLK_KP_9) return static_cast<Key>(static_cast<int>(Key::NP1) + (code - SDLK_KP_1));
  switch (code) {
    case SDLK_KP_0: return Key::NP0;
    case SDLK_UP: return Key::UP;
    case SDLK_DOWN: return Key::DOWN;
    case SDLK_LEFT: return Key::LEFT;
    case SDLK_RIGHT: return Key::RIGHT;
    case SDLK_SPACE: return Key::SPACE;
    case SDLK_TAB: return Key::TAB;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return Key::SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return Key::CTRL;
    case SDLK_INSERT: return Key::INS;
    case SDLK_DELETE: return Key::DEL;
    case SDLK_HOME: return Key::HOME;
    case SDLK_END: return Key::END;
    case SDLK_PAGEUP: return Key::PGUP;
    case SDLK_PAGEDOWN: return Key::PGDN;
    case SDLK_BACKSPACE: return Key::BACK;
    case SDLK_ESCAPE: return Key::ESCAPE;
    case SDLK_RETURN: return Key::RETURN;
    case SDLK_KP_ENTER: return Key::ENTER;
    case SDLK_PAUSE: return Key::PAUSE;
    case SDLK_SCROLLLOCK: return Key::SCROLL;
    case SDLK_KP_MULTIPLY: return Key::NP_MUL;
    case SDLK_KP_DIVIDE: return Key::NP_DIV;
    case SDLK_KP_PLUS: return Key::NP_ADD;
    case SDLK_KP_MINUS: return Key::NP_SUB;
    case SDLK_KP_PERIOD: return Key::NP_DECIMAL;
    case SDLK_PERIOD: return Key::PERIOD;
    case SDLK_EQUALS: return Key::EQUALS;
    case SDLK_COMMA: return Key::COMMA;
    case SDLK_MINUS: return Key::MINUS;
    case SDLK_SEMICOLON: return Key::OEM_1;
    case SDLK_SLASH: return Key::OEM_2;
    case SDLK_BACKQUOTE: return Key::OEM_3;
    case SDLK_LEFTBRACKET: return Key::OEM_4;
    case SDLK_BACKSLASH: return Key::OEM_5;
    case SDLK_RIGHTBRACKET: return Key::OEM_6;
    case SDLK_QUOTE: return Key::OEM_7;
    case SDLK_LESS: return Key::OEM_8;  // the extra key of European keyboards, beside left SHIFT
    case SDLK_CAPSLOCK: return Key::CAPS_LOCK;
    default: return std::nullopt;
  }
}

std::optional<std::size_t> buttonFor(std::uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return leftMouseButton;
    case SDL_BUTTON_RIGHT: return rightMouseButton;
    case SDL_BUTTON_MIDDLE: return middleMouseButton;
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
