// The desktop window's keyboard: every SDL key code that types or does something the engine
// names reaches the program as that engine key.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/sdl_input.hpp"

namespace {

using olc::Key;

// Feeds SDL key events made by hand through recordInputEvent and checks which engine keys change
// in a RawInput. One table pairs key codes with engine keys and serves both tests: the first goes
// from each code to its key, the second checks that the table leaves no engine key out.
struct KeyCase {
  SDL_Keycode code;
  Key key;
};

// Written out key by key rather than by ranges, so that a range that is off by one shows.
// clang-format off
constexpr KeyCase keyCases[] = {
    {SDLK_a, Key::A}, {SDLK_b, Key::B}, {SDLK_c, Key::C}, {SDLK_d, Key::D}, {SDLK_e, Key::E},
    {SDLK_f, Key::F}, {SDLK_g, Key::G}, {SDLK_h, Key::H}, {SDLK_i, Key::I}, {SDLK_j, Key::J},
    {SDLK_k, Key::K}, {SDLK_l, Key::L}, {SDLK_m, Key::M}, {SDLK_n, Key::N}, {SDLK_o, Key::O},
    {SDLK_p, Key::P}, {SDLK_q, Key::Q}, {SDLK_r, Key::R}, {SDLK_s, Key::S}, {SDLK_t, Key::T},
    {SDLK_u, Key::U}, {SDLK_v, Key::V}, {SDLK_w, Key::W}, {SDLK_x, Key::X}, {SDLK_y, Key::Y},
    {SDLK_z, Key::Z},
    {SDLK_0, Key::K0}, {SDLK_1, Key::K1}, {SDLK_2, Key::K2}, {SDLK_3, Key::K3}, {SDLK_4, Key::K4},
    {SDLK_5, Key::K5}, {SDLK_6, Key::K6}, {SDLK_7, Key::K7}, {SDLK_8, Key::K8}, {SDLK_9, Key::K9},
    {SDLK_F1, Key::F1}, {SDLK_F2, Key::F2}, {SDLK_F3, Key::F3}, {SDLK_F4, Key::F4},
    {SDLK_F5, Key::F5}, {SDLK_F6, Key::F6}, {SDLK_F7, Key::F7}, {SDLK_F8, Key::F8},
    {SDLK_F9, Key::F9}, {SDLK_F10, Key::F10}, {SDLK_F11, Key::F11}, {SDLK_F12, Key::F12},
    {SDLK_UP, Key::UP}, {SDLK_DOWN, Key::DOWN}, {SDLK_LEFT, Key::LEFT}, {SDLK_RIGHT, Key::RIGHT},
    {SDLK_SPACE, Key::SPACE}, {SDLK_TAB, Key::TAB},
    {SDLK_LSHIFT, Key::SHIFT}, {SDLK_RSHIFT, Key::SHIFT}, {SDLK_LCTRL, Key::CTRL}, {SDLK_RCTRL, Key::CTRL},
    {SDLK_INSERT, Key::INS}, {SDLK_DELETE, Key::DEL}, {SDLK_HOME, Key::HOME}, {SDLK_END, Key::END},
    {SDLK_PAGEUP, Key::PGUP}, {SDLK_PAGEDOWN, Key::PGDN},
    {SDLK_BACKSPACE, Key::BACK}, {SDLK_ESCAPE, Key::ESCAPE}, {SDLK_RETURN, Key::RETURN},
    {SDLK_KP_ENTER, Key::ENTER}, {SDLK_PAUSE, Key::PAUSE}, {SDLK_SCROLLLOCK, Key::SCROLL},
    {SDLK_KP_0, Key::NP0}, {SDLK_KP_1, Key::NP1}, {SDLK_KP_2, Key::NP2}, {SDLK_KP_3, Key::NP3},
    {SDLK_KP_4, Key::NP4}, {SDLK_KP_5, Key::NP5}, {SDLK_KP_6, Key::NP6}, {SDLK_KP_7, Key::NP7},
    {SDLK_KP_8, Key::NP8}, {SDLK_KP_9, Key::NP9},
    {SDLK_KP_MULTIPLY, Key::NP_MUL}, {SDLK_KP_DIVIDE, Key::NP_DIV}, {SDLK_KP_PLUS, Key::NP_ADD},
    {SDLK_KP_MINUS, Key::NP_SUB}, {SDLK_KP_PERIOD, Key::NP_DECIMAL},
    {SDLK_PERIOD, Key::PERIOD}, {SDLK_EQUALS, Key::EQUALS}, {SDLK_COMMA, Key::COMMA}, {SDLK_MINUS, Key::MINUS},
    {SDLK_SEMICOLON, Key::OEM_1}, {SDLK_SLASH, Key::OEM_2}, {SDLK_BACKQUOTE, Key::OEM_3},
    {SDLK_LEFTBRACKET, Key::OEM_4}, {SDLK_BACKSLASH, Key::OEM_5}, {SDLK_RIGHTBRACKET, Key::OEM_6},
    {SDLK_QUOTE, Key::OEM_7}, {SDLK_LESS, Key::OEM_8},
    {SDLK_CAPSLOCK, Key::CAPS_LOCK},
};
// clang-format on

SDL_Event keyEvent(SDL_Keycode code, bool down) {
  SDL_Event event{};
  // The type alone tells a press from a release; the key is named by its key code, and no scancode
  // is filled in.
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.sym = code;
  return event;
}

// recordInputEvent takes a view with every event, but these tests look only at keys, so one fixed
// view serves them all.
const olc::ViewScale anyView = olc::fitWholeMultiple(100, 100, 100, 100);

TEST(SdlKeyMap, EachKeyCodeDownAndUpIsItsEngineKeyAndNoOther) {
  for (const KeyCase& c : keyCases) {
    SCOPED_TRACE(std::string("SDL key ") + SDL_GetKeyName(c.code));
    // A fresh state for each row, so a key left down by an earlier row can't hide a wrong mapping.
    olc::RawInput raw;
    olc::recordInputEvent(raw, keyEvent(c.code, true), anyView);
    // Looks at all engine keys, not just the expected one, so a code that also sets a second key
    // fails too.
    for (std::size_t k = 0; k < olc::keyCount; ++k) {
      EXPECT_EQ(raw.keysDown[k], k == static_cast<std::size_t>(c.key)) << "engine key " << k;
    }
    // Goes into the same state as the press, since the release has to clear the key that the press
    // set.
    olc::recordInputEvent(raw, keyEvent(c.code, false), anyView);
    EXPECT_FALSE(raw.keysDown[static_cast<std::size_t>(c.key)]);
    EXPECT_TRUE(raw.keysWentUp[static_cast<std::size_t>(c.key)]);
  }
}

// Guards the table itself: a key added to the engine's enumeration after NONE fails here until it
// has a row above.
TEST(SdlKeyMap, EveryEngineKeyHasAKeyCode) {
  std::array<bool, olc::keyCount> reached{};
  // Two codes may share a key, as left and right Shift do; they mark the same slot twice, which
  // does no harm.
  for (const KeyCase& c : keyCases) reached[static_cast<std::size_t>(c.key)] = true;
  // Starts just past NONE, which stands for no key and so needs no code.
  for (std::size_t k = static_cast<std::size_t>(Key::NONE) + 1; k < olc::keyCount; ++k) {
    EXPECT_TRUE(reached[k]) << "no SDL key code for engine key " << k;
  }
}

}  // namespace
