// The programs in a real window on a 2560 x 1440 X screen: window, picture, title and the ways
// a run ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "tests/e2e/program_under_test.hpp"

namespace e2e {
namespace {

// The largest whole factor that fits each direction, on its own, and the rest split evenly on
// both sides, on the virtual screen of 2560 x 1440: 2560 / 1160 and 1440 / 660 both give 2 (A, B
// and D at (120, 60), 2320 x 1320); 2560 / 1366 and 1440 / 768 both give 1 (C at (597, 336)); an
// 800 x 600 image would take 3 across and 2 down.
Placement placementFor(char configuration) {
  const std::optional<BuildConfiguration> found = configurationNamed(std::string(1, configuration));
  if (!found) {
    ADD_FAILURE() << "no configuration " << configuration;
    return {};
  }
  const std::int32_t scaleX = screenWidth / found->screenWidth;
  const std::int32_t scaleY = screenHeight / found->screenHeight;
  const std::int32_t width = found->screenWidth * scaleX;
  const std::int32_t height = found->screenHeight * scaleY;
  return {(screenWidth - width) / 2, (screenHeight - height) / 2, width, height, scaleX, scaleY};
}

struct Box {
  std::int32_t left = 1 << 30;
  std::int32_t top = 1 << 30;
  std::int32_t right = -1;
  std::int32_t bottom = -1;
};

// Everything a screenshot of the window must show: black around the image, the image at its
// place and size with every pixel repeated over its scaleX x scaleY block, and nothing in it but
// the magenta background and black discs.
void expectImageAt(const Screenshot& shot, const Placement& placement) {
  ASSERT_EQ(shot.width, screenWidth);
  ASSERT_EQ(shot.height, screenHeight);
  Box magentaBox;
  std::int64_t outsideNotBlack = 0;
  std::int64_t blockMismatches = 0;
  std::int64_t otherColours = 0;
  std::int64_t blackInside = 0;
  for (std::int32_t y = 0; y < shot.height; ++y) {
    for (std::int32_t x = 0; x < shot.width; ++x) {
      const Rgb pixel = shot.at(x, y);
      const bool inside = x >= placement.x && x < placement.x + placement.width && y >= placement.y &&
                          y < placement.y + placement.height;
      if (!inside) {
        outsideNotBlack += pixel != black;
        continue;
      }
      const std::int32_t blockX = placement.x + (x - placement.x) / placement.scaleX * placement.scaleX;
      const std::int32_t blockY = placement.y + (y - placement.y) / placement.scaleY * placement.scaleY;
      blockMismatches += pixel != shot.at(blockX, blockY);
      if (pixel == magenta) {
        magentaBox.left = std::min(magentaBox.left, x);
        magentaBox.top = std::min(magentaBox.top, y);
        magentaBox.right = std::max(magentaBox.right, x);
        magentaBox.bottom = std::max(magentaBox.bottom, y);
      } else if (pixel == black) {
        ++blackInside;
      } else {
        ++otherColours;
      }
    }
  }
  EXPECT_EQ(outsideNotBlack, 0) << "pixels around the image that are not black";
  EXPECT_EQ(magentaBox.left, placement.x);
  EXPECT_EQ(magentaBox.top, placement.y);
  EXPECT_EQ(magentaBox.right, placement.x + placement.width - 1);
  EXPECT_EQ(magentaBox.bottom, placement.y + placement.height - 1);
  EXPECT_EQ(blockMismatches, 0) << "pixels that differ from their " << placement.scaleX << "x" << placement.scaleY
                                << " block";
  EXPECT_EQ(otherColours, 0) << "pixels neither magenta nor black";
  EXPECT_GT(blackInside, 0) << "no balls on the screen";
}

class EachProgram : public testing::TestWithParam<char> {
 protected:
  void SetUp() override {
    std::optional<BuiltProgram> built = builtProgram(GetParam());
    if (!built) GTEST_SKIP() << "balls-" << GetParam() << " is not part of this build";
    program = *built;
  }
  // Under ThreadSanitizer one frame of C's 3192 balls in 100 sub-steps takes about a minute.
  // The window code is the same in every configuration, and A, B and D exercise it there.
  bool framesTooSlow() const { return program.configuration.name == 'C' && sanitizer == "thread"; }

  BuiltProgram program;
};

TEST_P(EachProgram, FillsTheScreenWithTheImageAtWholeScaleAndEndsWithStatusZeroOnEscape) {
  if (framesTooSlow()) GTEST_SKIP() << "frames too slow under ThreadSanitizer";
  ProgramRun run(program);
  std::optional<FoundWindow> window = run.waitForCountingTitle();
  ASSERT_TRUE(window) << "no window titled \"Zuvoz! - FPS: <n>\"; stderr: " << run.process.standardError();
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->y, 0);
  EXPECT_EQ(window->width, screenWidth);
  EXPECT_EQ(window->height, screenHeight);

  expectImageAt(run.waitForPicture(), placementFor(program.configuration.name));

  EXPECT_TRUE(run.holdKeyUntil(
      XK_Escape, [&] { return !run.process.running(); }, exitTimeout));
  EXPECT_EQ(run.process.waitForExit(exitTimeout), 0);
  EXPECT_EQ(run.process.standardError(), "");
}

TEST_P(EachProgram, EndsWithStatusZeroWhenTheWindowIsClosed) {
  if (framesTooSlow()) GTEST_SKIP() << "frames too slow under ThreadSanitizer";
  ProgramRun run(program);
  std::optional<FoundWindow> window = run.waitForCountingTitle();
  ASSERT_TRUE(window) << "stderr: " << run.process.standardError();
  requestClose(run.screen.connection(), window->id);
  EXPECT_EQ(run.process.waitForExit(exitTimeout), 0);
  EXPECT_EQ(run.process.standardError(), "");
}

TEST_P(EachProgram, WithoutADisplayPrintsOneLineAndEndsWithStatusOne) {
  struct NoWindow {
    const char* what;
    std::optional<std::string> display;
  };
  // A display number that no server listens on: Xvfb only ever takes small numbers here.
  const NoWindow cases[] = {
      {"no display named", std::nullopt},
      {"a display nobody serves", ":65123"},
  };
  for (const NoWindow& noWindow : cases) {
    SCOPED_TRACE(noWindow.what);
    ChildProcess process(program.path, {}, programEnvironment(noWindow.display));
    EXPECT_EQ(process.waitForExit(exitTimeout), 1);
    const std::string& message = process.standardError();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_TRUE(message.ends_with("\n")) << message;
    EXPECT_TRUE(message.starts_with("balls: cannot open the window: ")) << message;
    // The rest is the windowing library's own account of the cause.
    EXPECT_GT(message.size(), std::string("balls: cannot open the window: \n").size()) << message;
  }
}

// The window is made once, for the renderer that draws into it: no window appears and is then
// replaced by another (a flash on a desktop, two windows of the title for anything that looks for
// it). Every window the server maps at the top level is recorded from before the program starts
// until its frames are counted in the title, so that even one that lives for a moment is seen.
// On a server without OpenGL the window is a plain one, and the picture still reaches it.
TEST(OneWindow, IsMadeOnceWithAndWithoutOpenGl) {
  const std::vector<BuiltProgram> programs = builtPrograms();
  if (programs.empty()) GTEST_SKIP() << "no program is part of this build";
  for (const bool openGl : {true, false}) {
    SCOPED_TRACE(openGl ? "with OpenGL" : "without OpenGL");
    ScreenSize size;
    size.openGl = openGl;
    VirtualScreen screen(size);
    Display* display = screen.connection();
    TopLevelWindowLog log(display);
    ChildProcess process(programs.front().path, {}, programEnvironment(screen.displayName()));

    std::optional<FoundWindow> counting;
    const auto deadline = std::chrono::steady_clock::now() + windowTimeout;
    while (!counting && process.running() && std::chrono::steady_clock::now() < deadline) {
      counting = findWindow(display, "Zuvoz! - FPS: ");
      if (!counting) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(counting) << "stderr: " << process.standardError();
    log.update();
    ASSERT_EQ(log.mapped().size(), 1u) << "top-level windows mapped";
    EXPECT_EQ(log.mapped().front(), counting->id);
    EXPECT_EQ(log.destroyedAfterMapping(), 0);

    const Screenshot shot = takeScreenshot(display);
    EXPECT_NE(std::find(shot.pixels.begin(), shot.pixels.end(), magenta), shot.pixels.end()) << "no picture";
    tapKey(display, XK_Escape);
    EXPECT_EQ(process.waitForExit(exitTimeout), 0);
    EXPECT_EQ(process.standardError(), "");
  }
}

// The display going away under a running program (the X server ended or crashed) ends it with
// one line and status 1. Xlib's own handler would call exit() on whichever thread noticed first,
// the engine thread among them, while the entry thread went on or exited too: now and then a
// double free or a crash. Several runs, each ended at another point of the run.
TEST(DisplayLost, EndsTheProgramWithOneLineAndStatusOneEveryTime) {
  const std::vector<BuiltProgram> programs = builtPrograms();
  if (programs.empty()) GTEST_SKIP() << "no program is part of this build";
  const BuiltProgram& program = programs.back();
  if (program.configuration.name == 'C' && sanitizer == "thread") GTEST_SKIP() << "frames too slow";
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ProgramRun started(program);
    ASSERT_TRUE(started.waitForCountingTitle()) << "stderr: " << started.process.standardError();
    // A little further into the run each time; any moment will do, the end must be the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(300 * (run - 1)));
    started.screen.kill();
    EXPECT_EQ(started.process.waitForExit(exitTimeout), 1);
    EXPECT_EQ(started.process.standardError(), "balls: the display was lost\n");
  }
}

// On a screen smaller than C's image (1366 x 768) the image is shrunk by 1280 / 1366 in both
// directions to 1280 x 719, so that both walls and the floor are on the screen.
TEST(SmallScreen, CIsShrunkToFitA1280By720Screen) {
  std::optional<BuiltProgram> program = builtProgram('C');
  if (!program) GTEST_SKIP() << "balls-C is not part of this build";
  if (sanitizer == "thread") GTEST_SKIP() << "frames too slow under ThreadSanitizer";
  constexpr ScreenSize small{1280, 720};
  ProgramRun run(*program, {}, small);
  std::optional<FoundWindow> window = run.waitForCountingTitle();
  ASSERT_TRUE(window) << "stderr: " << run.process.standardError();
  EXPECT_EQ(window->width, small.width);
  EXPECT_EQ(window->height, small.height);

  const Screenshot shot = run.waitForPicture();
  ASSERT_EQ(shot.width, small.width);
  ASSERT_EQ(shot.height, small.height);
  Box magentaBox;
  std::int64_t otherColours = 0;
  std::int64_t belowNotBlack = 0;
  for (std::int32_t y = 0; y < shot.height; ++y) {
    for (std::int32_t x = 0; x < shot.width; ++x) {
      const Rgb pixel = shot.at(x, y);
      if (y >= 719) {
        belowNotBlack += pixel != black;  // the one row the shrunk image leaves free
      } else if (pixel == magenta) {
        magentaBox = {std::min(magentaBox.left, x), std::min(magentaBox.top, y), std::max(magentaBox.right, x),
                      std::max(magentaBox.bottom, y)};
      } else if (pixel != black) {
        ++otherColours;
      }
    }
  }
  // Nearest-neighbour: the pixels shown are the image's own colours, nothing blended.
  EXPECT_EQ(otherColours, 0);
  EXPECT_EQ(belowNotBlack, 0);
  // The background reaches both sides of the screen and the top; the floor row is the last row
  // of the image shown.
  EXPECT_EQ(magentaBox.left, 0);
  EXPECT_EQ(magentaBox.right, small.width - 1);
  EXPECT_EQ(magentaBox.top, 0);
  EXPECT_EQ(magentaBox.bottom, 718);

  EXPECT_TRUE(run.holdKeyUntil(
      XK_Escape, [&] { return !run.process.running(); }, exitTimeout));
  EXPECT_EQ(run.process.waitForExit(exitTimeout), 0);
}

TEST(WindowTitle, IsTheApplicationsNameFromTheStart) {
  const std::vector<BuiltProgram> programs = builtPrograms();
  if (programs.empty()) GTEST_SKIP() << "no program is part of this build";
  ProgramRun run(programs.front());
  // The first title the window shows, whatever it is: before the first second's count, the
  // application's name alone.
  std::optional<FoundWindow> window;
  const auto deadline = std::chrono::steady_clock::now() + windowTimeout;
  while (!window && run.process.running() && std::chrono::steady_clock::now() < deadline) {
    window = findWindow(run.screen.connection(), "");
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(window) << "stderr: " << run.process.standardError();
  EXPECT_TRUE(window->title == "Zuvoz!" || window->title.starts_with("Zuvoz! - FPS: ")) << "'" << window->title << "'";
  EXPECT_TRUE(run.holdKeyUntil(
      XK_Escape, [&] { return !run.process.running(); }, exitTimeout));
  EXPECT_EQ(run.process.waitForExit(exitTimeout), 0);
}

// A tap as `xdotool key` makes it: down and up again at once, far shorter than a frame of C. The
// engine keeps that the key went down until the next frame takes it, so every tap ends the run.
TEST(KeyTap, EscapeTappedBetweenTwoFramesEndsTheProgramEveryTime) {
  // C has the slowest frames, where a short tap falls between two of them most often; under
  // ThreadSanitizer its frames take a minute, and A's (a tenth of its work) stand in for them.
  std::optional<BuiltProgram> program = builtProgram(sanitizer == "thread" ? 'A' : 'C');
  if (!program) GTEST_SKIP() << "the program for this test is not part of this build";
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ProgramRun started(*program);
    ASSERT_TRUE(started.waitForCountingTitle()) << "stderr: " << started.process.standardError();
    tapKey(started.screen.connection(), XK_Escape);
    EXPECT_EQ(started.process.waitForExit(exitTimeout), 0);
    EXPECT_EQ(started.process.standardError(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, EachProgram, testing::ValuesIn(configurationNames),
                         [](const testing::TestParamInfo<char>& param) { return std::string(1, param.param); });

TEST(ProgramArguments, AreIgnored) {
  std::optional<BuiltProgram> program = builtProgram('A');
  if (!program) GTEST_SKIP() << "balls-A is not part of this build";
  ProgramRun run(*program, {"C", "--configuration=B", "-h", "--windowed"});
  ASSERT_TRUE(run.waitForCountingTitle()) << "stderr: " << run.process.standardError();
  expectImageAt(run.waitForPicture(), placementFor('A'));
  EXPECT_TRUE(run.holdKeyUntil(
      XK_Escape, [&] { return !run.process.running(); }, exitTimeout));
  EXPECT_EQ(run.process.waitForExit(exitTimeout), 0);
}

}  // namespace
}  // namespace e2e
