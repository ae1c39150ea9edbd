// The whole program in a real window, driven like a user would: the heavy ball of the X key and
// picking a ball with the mouse, seen on the screen.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "tests/e2e/program_under_test.hpp"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Configuration A on the 2560 x 1440 screen.
constexpr Placement placementA{120, 60, 2320, 1320, 2, 2};
constexpr std::int32_t heavyRadius = 42;
constexpr std::int32_t spawnX = 580;
constexpr std::int32_t spawnY = 330;
constexpr std::int32_t floorY = 660;
// The heavy ball is only dropped once the starting field has fallen clear of the spawn point:
// the contact pass separates overlapping balls without regard to mass, so a heavy ball that
// appears among falling balls is shoved aside, as far as a wall.
constexpr std::int32_t clearRadius = heavyRadius + 20;
// Where it comes to rest is checked closely by a headless run at fixed frame times
// (tests/sim/heavy_ball_test.cpp). Here the frame times are whatever the machine gives and the
// small balls it lands among jostle it, so it is enough that it came down and stays down: in the
// lowest third of the image, within a few radii of the spawn point's column.
constexpr std::int32_t lowestRestY = floorY - heavyRadius;
constexpr std::int32_t highestRestY = floorY * 2 / 3;
constexpr std::int32_t sidewaysTolerance = 4 * heavyRadius;
// How often, and for how long, the ball is watched to see that it stays down.
constexpr int restChecks = 4;
constexpr std::chrono::milliseconds restCheckInterval{700};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Centres at which a disc of `radius` drawn in `colour` fits: every pixel of the disc that lies
// inside the image has that colour. The walls keep the heavy ball's centre a radius from the
// sides and the ceiling; it may sink below the floor line a little.
std::vector<Point> discCentres(const ImageView& image, std::int32_t radius, Rgb colour) {
  const std::int32_t width = image.width();
  const std::int32_t height = image.height();
  // For every pixel, how many pixels of the colour run from it to the left and to the right
  // (itself included): a disc fits where each of its rows' runs reach the row's half width.
  std::vector<std::int32_t> toLeft(static_cast<std::size_t>(width * height));
  std::vector<std::int32_t> toRight(toLeft.size());
  const auto index = [width](std::int32_t x, std::int32_t y) { return static_cast<std::size_t>(y * width + x); };
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      toLeft[index(x, y)] = image.at(x, y) == colour ? 1 + (x > 0 ? toLeft[index(x - 1, y)] : 0) : 0;
    }
    for (std::int32_t x = width - 1; x >= 0; --x) {
      toRight[index(x, y)] = image.at(x, y) == colour ? 1 + (x + 1 < width ? toRight[index(x + 1, y)] : 0) : 0;
    }
  }
  std::vector<std::int32_t> halfWidth(static_cast<std::size_t>(radius + 1));
  for (std::int32_t dy = 0; dy <= radius; ++dy) {
    std::int32_t h = 0;
    while ((h + 1) * (h + 1) + dy * dy <= radius * radius) ++h;
    halfWidth[static_cast<std::size_t>(dy)] = h;
  }
  std::vector<Point> centres;
  for (std::int32_t cy = radius; cy < height; ++cy) {
    for (std::int32_t cx = radius; cx + radius < width; ++cx) {
      bool fits = true;
      for (std::int32_t dy = -radius; dy <= radius && fits; ++dy) {
        const std::int32_t y = cy + dy;
        if (y >= height) continue;
        const std::int32_t h = halfWidth[static_cast<std::size_t>(std::abs(dy))];
        fits = toLeft[index(cx, y)] > h && toRight[index(cx, y)] > h;
      }
      if (fits) centres.push_back({cx, cy});
    }
  }
  return centres;
}

bool discFits(const ImageView& image, Point centre, std::int32_t radius, Rgb colour) {
  for (std::int32_t dy = -radius; dy <= radius; ++dy) {
    for (std::int32_t dx = -radius; dx <= radius; ++dx) {
      if (dx * dx + dy * dy <= radius * radius && image.at(centre.x + dx, centre.y + dy) != colour) return false;
    }
  }
  return true;
}

std::optional<Point> heavyBallAt(const Screenshot& shot, Rgb colour = black) {
  const std::vector<Point> centres = discCentres(ImageView{&shot, placementA}, heavyRadius, colour);
  if (centres.empty()) return std::nullopt;
  // Small balls touching it can let the disc fit one pixel off; take the middle of the fits.
  Point sum;
  for (const Point& p : centres) {
    sum.x += p.x;
    sum.y += p.y;
  }
  const auto count = static_cast<std::int32_t>(centres.size());
  return Point{sum.x / count, sum.y / count};
}

std::int64_t pixelsOf(const Screenshot& shot, Rgb colour) {
  const ImageView image{&shot, placementA};
  std::int64_t count = 0;
  for (std::int32_t y = 0; y < image.height(); ++y) {
    for (std::int32_t x = 0; x < image.width(); ++x) count += image.at(x, y) == colour;
  }
  return count;
}

// Pixels of a disc of radius r that lie above the floor when its centre is at `centre`.
std::int64_t discPixelsInImage(std::int32_t r, Point centre, std::int32_t imageHeight) {
  std::int64_t count = 0;
  for (std::int32_t dy = -r; dy <= r; ++dy) {
    if (centre.y + dy >= imageHeight) continue;
    for (std::int32_t dx = -r; dx <= r; ++dx) count += dx * dx + dy * dy <= r * r;
  }
  return count;
}

class ProgramA : public testing::Test {
 protected:
  void SetUp() override {
    std::optional<BuiltProgram> program = builtProgram('A');
    if (!program) GTEST_SKIP() << "balls-A is not part of this build";
    run = std::make_unique<ProgramRun>(*program);
    ASSERT_TRUE(run->waitForCountingTitle()) << "stderr: " << run->process.standardError();
  }

  Screenshot screenshot() { return takeScreenshot(run->screen.connection()); }

  // Waits until two looks in a row find no ball near the spawn point.
  bool waitForClearSpawnPoint() {
    const auto deadline = std::chrono::steady_clock::now() + windowTimeout;
    int clearLooks = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      const Screenshot shot = screenshot();
      const bool clear = discFits(ImageView{&shot, placementA}, {spawnX, spawnY}, clearRadius, magenta);
      clearLooks = clear ? clearLooks + 1 : 0;
      if (clearLooks == 2) return true;
      std::this_thread::sleep_for(500ms);
    }
    return false;
  }

  // Presses X, held until the ball shows, and returns where it was first seen. SPACE is held
  // meanwhile: in slow motion the fall takes about ten seconds instead of two, so that even a
  // busy machine gets a look at the ball before it lands.
  std::optional<Point> dropHeavyBall() {
    EXPECT_TRUE(waitForClearSpawnPoint()) << "the starting field never fell clear of the spawn point";
    std::optional<Point> firstSeen;
    pressKey(run->screen.connection(), XK_space, true);
    run->holdKeyUntil(
        XK_x, [&] { return (firstSeen = heavyBallAt(screenshot())).has_value(); }, windowTimeout);
    pressKey(run->screen.connection(), XK_space, false);
    return firstSeen;
  }

  // Watches the ball until it has been in the lowest third of the image for several looks in a
  // row: it has come down and stays there.
  std::optional<Point> waitForRest() {
    const auto deadline = std::chrono::steady_clock::now() + windowTimeout;
    std::vector<Point> low;
    std::optional<Point> last;
    while (std::chrono::steady_clock::now() < deadline) {
      last = heavyBallAt(screenshot());
      if (last && last->y >= highestRestY && last->y <= lowestRestY + 1) {
        low.push_back(*last);
      } else {
        low.clear();
      }
      if (low.size() == restChecks) return low.back();
      std::this_thread::sleep_for(restCheckInterval * slowdown);
    }
    ADD_FAILURE() << "the heavy ball did not come down and stay down; last seen at "
                  << (last ? std::to_string(last->x) + "," + std::to_string(last->y) : "nowhere");
    return std::nullopt;
  }

  std::optional<Point> dropHeavyBallAndLetItSettle() {
    if (!dropHeavyBall()) {
      ADD_FAILURE() << "no disc of radius 42 after pressing X";
      return std::nullopt;
    }
    return waitForRest();
  }

  std::unique_ptr<ProgramRun> run;
};

TEST_F(ProgramA, ShowsBlackDiscsOnMagenta) {
  const Screenshot shot = run->waitForPicture();
  const std::int64_t magentaPixels = pixelsOf(shot, magenta);
  const std::int64_t blackPixels = pixelsOf(shot, black);
  EXPECT_EQ(magentaPixels + blackPixels, 1160 * 660) << "colours other than magenta and black";
  // The starting field covers a few per cent of the image; the rest is background.
  EXPECT_GT(blackPixels, 1160 * 660 / 50);
  EXPECT_GT(magentaPixels, 1160 * 660 / 2);
}

TEST_F(ProgramA, XDropsAHeavyBallThatFallsAndStaysDown) {
  const std::optional<Point> firstSeen = dropHeavyBall();
  ASSERT_TRUE(firstSeen) << "no disc of radius 42 after pressing X";
  // The first look finds it still falling straight down from the spawn point.
  // A stray ball bouncing by may shove it aside (separation ignores mass), all the more in the
  // long frames of a sanitizer build; the disc still covers the spawn point's column.
  EXPECT_NEAR(firstSeen->x, spawnX, heavyRadius);
  EXPECT_GE(firstSeen->y, spawnY - heavyRadius);
  EXPECT_LT(firstSeen->y, highestRestY);

  const std::optional<Point> rest = waitForRest();
  ASSERT_TRUE(rest);
  EXPECT_NEAR(rest->x, spawnX, sidewaysTolerance);
  // One press adds one ball, however long X was held: no second disc of its size anywhere. The
  // fits are compared with their middle in the same picture, as the jostled ball drifts between looks.
  const Screenshot shot = screenshot();
  const std::optional<Point> middle = heavyBallAt(shot);
  ASSERT_TRUE(middle) << "the heavy ball is gone from the picture";
  for (const Point& centre : discCentres(ImageView{&shot, placementA}, heavyRadius, black)) {
    EXPECT_LE(std::abs(centre.x - middle->x) + std::abs(centre.y - middle->y), 4)
        << "another heavy disc at " << centre.x << "," << centre.y;
  }
}

TEST_F(ProgramA, ALeftPressHeldOnABallDrawsItInTheSelectedColour) {
  const std::optional<Point> ball = dropHeavyBallAndLetItSettle();
  ASSERT_TRUE(ball);
  EXPECT_EQ(pixelsOf(screenshot(), selectedColour), 0) << "a ball is drawn selected before any press";

  // The middle of the screen pixels that show the ball's centre.
  movePointer(run->screen.connection(), placementA.x + ball->x * placementA.scaleX + 1,
              placementA.y + ball->y * placementA.scaleY + 1);
  std::this_thread::sleep_for(200ms * slowdown);
  pressButton(run->screen.connection(), 1, true);
  std::optional<Point> selected;
  const auto deadline = std::chrono::steady_clock::now() + windowTimeout;
  while (!selected && std::chrono::steady_clock::now() < deadline) {
    selected = heavyBallAt(screenshot(), selectedColour);
    if (!selected) std::this_thread::sleep_for(200ms);
  }
  const Screenshot held = screenshot();
  pressButton(run->screen.connection(), 1, false);
  ASSERT_TRUE(selected) << "no disc in colour (22, 36, 46) while the button is held";
  // Held under the pointer, which was put where the ball rested: the small balls around it may
  // have jostled it a little since, but the pointer still lies inside the disc it holds.
  const std::int32_t offX = selected->x - ball->x;
  const std::int32_t offY = selected->y - ball->y;
  EXPECT_LE(offX * offX + offY * offY, heavyRadius * heavyRadius)
      << "held at " << selected->x << "," << selected->y << ", pointer at " << ball->x << "," << ball->y;
  // Only that one ball, whole: it is the last in the list, so nothing is drawn over it.
  const std::int64_t expected = discPixelsInImage(heavyRadius, *selected, floorY);
  EXPECT_NEAR(static_cast<double>(pixelsOf(held, selectedColour)), static_cast<double>(expected),
              static_cast<double>(expected) * 0.05);

  // Letting go drops the selection: the ball is black again.
  const auto dropDeadline = std::chrono::steady_clock::now() + windowTimeout;
  while (pixelsOf(screenshot(), selectedColour) != 0 && std::chrono::steady_clock::now() < dropDeadline) {
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(pixelsOf(screenshot(), selectedColour), 0);
}

}  // namespace
}  // namespace e2e
