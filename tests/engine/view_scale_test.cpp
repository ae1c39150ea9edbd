// Where the image sits in the window, and how window events become input of the image.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/input.hpp"
#include "engine/sdl_input.hpp"
#include "engine/view_scale.hpp"

namespace {

struct FitCase {
  std::int32_t windowW, windowH, screenW, screenH;
  olc::ViewScale expected;
};

constexpr olc::AxisScale whole(std::int32_t factor) { return {factor, 1}; }

void expectFits(std::span<const FitCase> cases) {
  for (const FitCase& c : cases) {
    const olc::ViewScale view = olc::fitWholeMultiple(c.windowW, c.windowH, c.screenW, c.screenH);
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH) + " for " + std::to_string(c.screenW) +
                 "x" + std::to_string(c.screenH));
    EXPECT_EQ(view.x, c.expected.x);
    EXPECT_EQ(view.y, c.expected.y);
    EXPECT_EQ(view.offsetX, c.expected.offsetX);
    EXPECT_EQ(view.offsetY, c.expected.offsetY);
    EXPECT_EQ(view.width, c.expected.width);
    EXPECT_EQ(view.height, c.expected.height);
  }
}

TEST(ViewScale, LargestWholeFactorPerDirectionAndCentred) {
  const FitCase cases[] = {
      {2560, 1440, 1160, 660, {whole(2), whole(2), 120, 60, 2320, 1320}},  // A, B, D on a 2560 x 1440 monitor
      {2560, 1440, 1366, 768, {whole(1), whole(1), 597, 336, 1366, 768}},  // C there: 1440 / 768 < 2
      {1920, 1080, 1160, 660, {whole(1), whole(1), 380, 210, 1160, 660}},
      {3840, 2160, 1160, 660, {whole(3), whole(3), 180, 90, 3480, 1980}},
      {3840, 2160, 1366, 768, {whole(2), whole(2), 554, 312, 2732, 1536}},
      {3840, 1440, 1160, 660, {whole(3), whole(2), 180, 60, 3480, 1320}},  // the two directions are scaled apart
      {1160, 660, 1160, 660, {whole(1), whole(1), 0, 0, 1160, 660}},
      {1161, 661, 1160, 660, {whole(1), whole(1), 0, 0, 1160, 660}},    // an odd pixel left over goes right and down
      {1280, 720, 1160, 660, {whole(1), whole(1), 60, 30, 1160, 660}},  // A, B, D fit a 1280 x 720 screen
  };
  expectFits(cases);
}

TEST(ViewScale, AnImageLargerThanTheWindowIsShrunkByOneRatioAndCentred) {
  const FitCase cases[] = {
      // C on a 1280 x 720 screen: the width decides, 1280 / 1366 in both directions, 768 rows
      // become 719 (719.6 rounded down) and the row left over goes below.
      {1280, 720, 1366, 768, {{1280, 1366}, {1280, 1366}, 0, 0, 1280, 719}},
      // Only the height is too small: it decides, and the image is narrower than the window.
      {1366, 700, 1366, 768, {{700, 768}, {700, 768}, 60, 0, 1245, 700}},
      {800, 600, 1160, 660, {{800, 1160}, {800, 1160}, 0, 72, 800, 455}},
      {683, 384, 1366, 768, {{683, 1366}, {683, 1366}, 0, 0, 683, 384}},  // exactly half
      {0, 0, 1160, 660, {{1, 1160}, {1, 1160}, 0, 0, 1, 0}},              // no window yet
  };
  expectFits(cases);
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
// with (the image pixel under the centre of the window pixel), then clamped to the image.
TEST(PointerMapping, WindowPixelsToImagePixelsAtScaleOneAndTwoAndShrunk) {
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
      {"C shrunk by 1280 / 1366 on a 1280 x 720 screen",
       1280,
       720,
       1366,
       768,
       {{"first pixel", 0, 0, 0, 0},
        {"the window's centre is the spawn point", 640, 360, 683, 384},
        {"the last column shows the right wall", 1279, 100, 1365, 107},
        {"the last row of the image", 300, 718, 320, 766},
        {"the row below the image", 300, 719, 320, 767},
        {"one window pixel in, both ways", 1, 1, 1, 1},
        {"window pixel 10 spans image pixels 10.7 to 11.7", 10, 10, 11, 11},
        {"far corner", 1279, 719, 1365, 767}}},
  };
  for (const MappingCase& c : cases) {
    const olc::ViewScale view = olc::fitWholeMultiple(c.windowW, c.windowH, c.screenW, c.screenH);
    for (const PointerCase& p : c.pointers) {
      SCOPED_TRACE(std::string(c.what) + ": " + p.where);
      for (const SDL_Event& event :
           {motion(p.windowX, p.windowY), button(SDL_BUTTON_LEFT, true, p.windowX, p.windowY)}) {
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

// Frames sample the raw state; events arrive in between. Keys and mouse buttons part where a
// control goes down and up again between two frames: a key's press still reaches the next frame,
// a button's does not.
struct Step {
  const char* what;
  std::vector<bool> downsBefore;  // the control's events before the frame: true down, false up
  olc::HWButton key;
  olc::HWButton button;
};

TEST(WindowInput, PressesAndReleasesAsFramesSeeThem) {
  const olc::ViewScale view = olc::fitWholeMultiple(2560, 1440, 1160, 660);
  constexpr olc::HWButton up{false, false, false};
  constexpr olc::HWButton pressed{true, false, true};
  constexpr olc::HWButton held{false, false, true};
  constexpr olc::HWButton released{false, true, false};
  constexpr olc::HWButton tapped{true, true, false};
  constexpr olc::HWButton repressed{true, true, true};

  const Step steps[] = {
      {"nothing", {}, up, up},
      {"tap between two frames", {true, false}, tapped, up},
      {"nothing after the tap", {}, up, up},
      {"two taps between two frames: one press", {true, false, true, false}, tapped, up},
      {"down", {true}, pressed, pressed},
      {"auto-repeat", {true, true}, held, held},
      {"nothing while down", {}, held, held},
      {"up", {false}, released, released},
      {"nothing while up", {}, up, up},
      {"tap and down again", {true, false, true}, repressed, pressed},
      {"up and down again while held", {false, true}, repressed, held},
      {"up", {false}, released, released},
  };

  struct Control {
    const char* name;
    std::function<SDL_Event(bool down)> event;
    bool isKey;
    std::size_t index;
  };
  const Control controls[] = {
      {"X", [](bool down) { return key(SDLK_x, down); }, true, static_cast<std::size_t>(olc::Key::X)},
      {"SPACE", [](bool down) { return key(SDLK_SPACE, down); }, true, static_cast<std::size_t>(olc::Key::SPACE)},
      {"ESCAPE", [](bool down) { return key(SDLK_ESCAPE, down); }, true, static_cast<std::size_t>(olc::Key::ESCAPE)},
      {"left", [](bool down) { return button(SDL_BUTTON_LEFT, down, 300, 300); }, false, 0},
      {"right", [](bool down) { return button(SDL_BUTTON_RIGHT, down, 300, 300); }, false, 1},
  };
  for (const Control& control : controls) {
    SCOPED_TRACE(control.name);
    olc::RawInput raw;
    olc::InputState state;
    for (const Step& step : steps) {
      for (bool down : step.downsBefore) olc::recordInputEvent(raw, control.event(down), view);
      state.sample(raw.takeForFrame(), 1160, 660);
      const olc::HWButton seen = control.isKey ? state.keys[control.index] : state.buttons[control.index];
      const olc::HWButton expected = control.isKey ? step.key : step.button;
      EXPECT_EQ(seen, expected) << step.what << ": pressed " << seen.bPressed << " released " << seen.bReleased
                                << " held " << seen.bHeld;
    }
  }
}

// Keys the engine has no name for, and events that are not input.
TEST(WindowInput, UnnamedKeysAndOtherEventsChangeNothing) {
  const olc::ViewScale view = olc::fitWholeMultiple(2560, 1440, 1160, 660);
  olc::RawInput raw;
  raw.mouseX = 7;
  raw.mouseY = 8;
  const olc::RawInput before = raw;
  for (const SDL_Event& event :
       {key(SDLK_UNKNOWN, true), key(SDLK_F13, true), key(SDLK_LALT, true), key(SDLK_RGUI, true), key(SDLK_MENU, true),
        key(SDLK_KP_EQUALS, true), key(SDLK_NUMLOCKCLEAR, true)}) {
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
