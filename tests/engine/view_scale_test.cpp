// Where the image sits in the window, and how window events become input of the image.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input.hpp"
#include "engine/sdl_input.hpp"
#include "engine/view_scale.hpp"

namespace {

struct FitCase {
  std::int32_t windowW, windowH, screenW, screenH;
  olc::ViewScale expected;
};

TEST(ViewScale, LargestWholeFactorPerDirectionAndCentred) {
  const FitCase cases[] = {
      {2560, 1440, 1160, 660, {2, 2, 120, 60}},   // A, B, D on a 2560 x 1440 monitor
      {2560, 1440, 1366, 768, {1, 1, 597, 336}},  // C there: 1440 / 768 < 2
      {1920, 1080, 1160, 660, {1, 1, 380, 210}},
      {3840, 2160, 1160, 660, {3, 3, 180, 90}},
      {3840, 2160, 1366, 768, {2, 2, 554, 312}},
      {3840, 1440, 1160, 660, {3, 2, 180, 60}},   // the two directions are scaled apart
      {1160, 660, 1160, 660, {1, 1, 0, 0}},
      {1161, 661, 1160, 660, {1, 1, 0, 0}},       // an odd pixel left over goes right and down
      {800, 600, 1160, 660, {1, 1, -180, -30}},   // too small a window: scale 1, cut on both sides
  };
  for (const FitCase& c : cases) {
    const olc::ViewScale view = olc::fitWholeMultiple(c.windowW, c.windowH, c.screenW, c.screenH);
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " for " + std::to_string(c.screenW) +
                 "x" + std::to_string(c.screenH));
    EXPECT_EQ(view.scaleX, c.expected.scaleX);
    EXPECT_EQ(view.scaleY, c.expected.scaleY);
    EXPECT_EQ(view.offsetX, c.expected.offsetX);
    EXPECT_EQ(view.offsetY, c.expected.offsetY);
  }
}

SDL_Event motion(std::int32_t x, std::int32_t y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event button(std::uint8_t which, bool down, std::int32_t x, std::int32_t y) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = which;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event key(SDL_Keycode code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.sym = code;
  return event;
}

struct PointerCase {
  const char* where;
  std::int32_t windowX, windowY;
  std::int32_t imageX, imageY;  // after the frame's clamping
};

struct MappingCase {
  const char* what;
  std::int32_t windowW, windowH, screenW, screenH;
  std::vector<PointerCase> pointers;
};

// The pointer as the program sees it in a frame: mapped with the numbers the picture is drawn
// with, then clamped to the image.
TEST(PointerMapping, WindowPixelsToImagePixelsAtScaleOneAndTwo) {
  const MappingCase cases[] = {
      {"scale 2, offset (120, 60)",
       2560,
       1440,
       1160,
       660,
       {{"first pixel of the image", 120, 60, 0, 0},
        {"same image pixel, other half", 121, 61, 0, 0},
        {"second image pixel", 122, 62, 1, 1},
        {"image centre", 120 + 2 * 580, 60 + 2 * 330, 580, 330},
        {"odd window pixel inside", 120 + 2 * 580 + 1, 60 + 2 * 330 + 1, 580, 330},
        {"last pixel of the image", 2439, 1379, 1159, 659},
        {"just left of and above the image", 119, 59, 0, 0},
        {"window corner", 0, 0, 0, 0},
        {"just right of and below the image", 2440, 1380, 1159, 659},
        {"far window corner", 2559, 1439, 1159, 659},
        {"left border, middle height", 10, 700, 0, 320},
        {"below the image, middle", 1280, 1430, 580, 659}}},
      {"scale 1, offset (597, 336)",
       2560,
       1440,
       1366,
       768,
       {{"first pixel of the image", 597, 336, 0, 0},
        {"next pixel", 598, 337, 1, 1},
        {"last pixel of the image", 1962, 1103, 1365, 767},
        {"just outside, before", 596, 335, 0, 0},
        {"just outside, after", 1963, 1104, 1365, 767},
        {"window corners", 2559, 0, 1365, 0}}},
      {"scale 1, no offset", 1160, 660, 1160, 660, {{"corner", 0, 0, 0, 0}, {"other corner", 1159, 659, 1159, 659}}},
  };
  for (const MappingCase& c : cases) {
    const olc::ViewScale view = olc::fitWholeMultiple(c.windowW, c.windowH, c.screenW, c.screenH);
    for (const PointerCase& p : c.pointers) {
      SCOPED_TRACE(std::string(c.what) + ": " + p.where);
      for (const SDL_Event& event : {motion(p.windowX, p.windowY), button(SDL_BUTTON_LEFT, true, p.windowX, p.windowY)}) {
        olc::RawInput raw;
        olc::recordInputEvent(raw, event, view);
        olc::InputState state;
        state.sample(raw, c.screenW, c.screenH);
        EXPECT_EQ(state.mouseX, p.imageX);
        EXPECT_EQ(state.mouseY, p.imageY);
      }
    }
  }
}

// Frames sample the raw state; events arrive in between.
struct Step {
  std::vector<SDL_Event> eventsBefore;
  olc::HWButton expected;
};

TEST(WindowInput, PressesAndReleasesAsFramesSeeThem) {
  const olc::ViewScale view = olc::fitWholeMultiple(2560, 1440, 1160, 660);
  constexpr olc::HWButton up{false, false, false};
  constexpr olc::HWButton pressed{true, false, true};
  constexpr olc::HWButton held{false, false, true};
  constexpr olc::HWButton released{false, true, false};

  struct Control {
    const char* name;
    SDL_Event down, up;
    bool isKey;
    std::size_t index;
  };
  const Control controls[] = {
      {"X", key(SDLK_x, true), key(SDLK_x, false), true, static_cast<std::size_t>(olc::Key::X)},
      {"SPACE", key(SDLK_SPACE, true), key(SDLK_SPACE, false), true, static_cast<std::size_t>(olc::Key::SPACE)},
      {"ESCAPE", key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, false), true, static_cast<std::size_t>(olc::Key::ESCAPE)},
      {"left", button(SDL_BUTTON_LEFT, true, 300, 300), button(SDL_BUTTON_LEFT, false, 300, 300), false, 0},
      {"right", button(SDL_BUTTON_RIGHT, true, 300, 300), button(SDL_BUTTON_RIGHT, false, 300, 300), false, 1},
  };
  for (const Control& control : controls) {
    SCOPED_TRACE(control.name);
    const SDL_Event repeat = control.down;  // auto-repeat sends more downs
    const std::vector<Step> steps = {
        {{}, up},
        {{control.down, control.up}, up},  // down and up between two frames: never seen
        {{control.down}, pressed},
        {{repeat, repeat}, held},
        {{}, held},
        {{control.up}, released},
        {{}, up},
        {{control.down, control.up, control.down}, pressed},  // the last event decides
        {{control.up, control.down}, held},                   // up and down again: still held
        {{control.up}, released},
    };
    olc::RawInput raw;
    olc::InputState state;
    for (std::size_t frame = 0; frame < steps.size(); ++frame) {
      for (const SDL_Event& event : steps[frame].eventsBefore) olc::recordInputEvent(raw, event, view);
      state.sample(raw, 1160, 660);
      const olc::HWButton seen = control.isKey ? state.keys[control.index] : state.buttons[control.index];
      EXPECT_EQ(seen, steps[frame].expected) << "frame " << frame << ": pressed " << seen.bPressed << " released "
                                             << seen.bReleased << " held " << seen.bHeld;
    }
  }
}

TEST(WindowInput, OtherKeysAndButtonsChangeNothing) {
  const olc::ViewScale view = olc::fitWholeMultiple(2560, 1440, 1160, 660);
  olc::RawInput raw;
  raw.mouseX = 7;
  raw.mouseY = 8;
  const olc::RawInput before = raw;
  for (const SDL_Event& event : {key(SDLK_a, true), key(SDLK_RETURN, true), key(SDLK_LSHIFT, true)}) {
    olc::recordInputEvent(raw, event, view);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  olc::recordInputEvent(raw, quit, view);
  EXPECT_EQ(raw.keysDown, before.keysDown);
  EXPECT_EQ(raw.buttonsDown, before.buttonsDown);
  EXPECT_EQ(raw.mouseX, before.mouseX);
  EXPECT_EQ(raw.mouseY, before.mouseY);
}

}  // namespace
