/*
 * Checks the text form of a world in both directions: how single floats are written, how balls and
 * the selection are laid out, and what the parser takes back or refuses. The float tests come
 * first because the round trips build on them. The same table of awkward values feeds the
 * single-float test and the field-by-field one. The last test leaves the text aside and checks the
 * guard that turns a nan or an infinity in a ball into a failed run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "sim/bit_pieces.hpp"
#include "tests/support/world_run.hpp"
#include "tools/balls_sim/sim_error.hpp"
#include "tools/balls_sim/world_dump.hpp"

namespace {

// Float comparison would take -0 for 0 and would never find nan equal to itself; comparing the
// bits avoids both.
std::uint32_t bitsOf(float value) { return bitCast<std::uint32_t>(value); }

// Values whose shortest faithful text is easy to get wrong: both zeros, the extremes, the
// smallest subnormal, neighbours of round numbers and fractions with no short decimal form.
const float awkwardFloats[] = {
    0.0f,
    -0.0f,
    1.0f / 3.0f,
    -2.0f / 3.0f,
    1.0f / 60.0f,
    0.1f,
    std::nextafter(1.0f, 2.0f),
    std::nextafter(1.0f, 0.0f),
    std::numeric_limits<float>::max(),
    std::numeric_limits<float>::lowest(),
    std::numeric_limits<float>::min(),
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min(),
    16777217.0f,  // rounds to 16777216: above 2^24 not every integer is a float
    123456792.0f,
    1.17549421e-38f,  // the largest subnormal
    7000.0f,
    48000.0f,
};

TEST(DumpFloat, EveryValueReadsBackToTheSameBits) {
  for (float value : awkwardFloats) {
    const std::string text = dumpFloat(value);
    SCOPED_TRACE(text);
    // Reading back with strtof rather than parseDump keeps this a test of the writer alone.
    const float back = std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(bitsOf(back), bitsOf(value));
  }
}

TEST(DumpFloat, UsesNineSignificantDigitsAndKeepsTheSignOfZero) {
  EXPECT_EQ(dumpFloat(-0.0f), "-0");
  EXPECT_EQ(dumpFloat(0.0f), "0");
  // The nearest float to 1/3 is about 0.33333334327, so the ninth digit is a 3 after the 4. Nine
  // digits are enough to tell any two floats apart.
  EXPECT_EQ(dumpFloat(1.0f / 3.0f), "0.333333343");
  EXPECT_EQ(dumpFloat(7000.0f), "7000");
  EXPECT_EQ(dumpFloat(std::numeric_limits<float>::max()), "3.40282347e+38");
}

TEST(WorldDump, HasTheHeaderOneRowPerBallAndTheSelection) {
  Ball first;
  first.id = 0;
  first.x = 1.5f;
  first.y = -0.0f;
  first.vx = 1.0f / 3.0f;
  first.radius = 4.0f;
  first.mass = 48000.0f;
  first.gravity = 7000.0f;
  // Being a copy, the second row may differ from the first only in id and ay.
  Ball second = first;
  second.id = 1;
  second.ay = std::numeric_limits<float>::denorm_min();

  EXPECT_EQ(formatDump({first, second}, std::nullopt),
            "id,x,y,vx,vy,ax,ay,radius,mass,gravity\n"
            "0,1.5,-0,0.333333343,0,0,0,4,48000,7000\n"
            "1,1.5,-0,0.333333343,0,0,1.40129846e-45,4,48000,7000\n"
            "selected,none\n");
  // With no balls the selection line follows the header at once, and a selection of 7 is written
  // though no ball has that number.
  EXPECT_EQ(formatDump({}, 7), "id,x,y,vx,vy,ax,ay,radius,mass,gravity\nselected,7\n");
}

TEST(WorldDump, RoundTripsEveryFieldBitForBit) {
  std::vector<Ball> balls;
  for (std::size_t i = 0; i < std::size(awkwardFloats); ++i) {
    Ball ball;
    ball.id = static_cast<std::int32_t>(i);
    // Each field gets a different awkward value so that a swapped column shows.
    float* fields[] = {&ball.x,  &ball.y,      &ball.vx,   &ball.vy,     &ball.ax,
                       &ball.ay, &ball.radius, &ball.mass, &ball.gravity};
    // The index wraps round: with 18 values, ball 17 gets value 17 in x and value 0 in y. Over all
    // the balls every field meets every value once.
    for (std::size_t f = 0; f < std::size(fields); ++f) {
      *fields[f] = awkwardFloats[(static_cast<std::size_t>(ball.id) + f) % std::size(awkwardFloats)];
    }
    balls.push_back(ball);
  }
  for (const std::optional<std::int32_t> selected : {std::optional<std::int32_t>{}, std::optional<std::int32_t>{3}}) {
    const std::optional<WorldDump> back = parseDump(formatDump(balls, selected));
    // The assertions end the test here, before an empty optional is read or a shorter list is
    // indexed.
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->selectedBall, selected);
    ASSERT_EQ(back->balls.size(), balls.size());
    for (std::size_t i = 0; i < balls.size(); ++i) {
      const Ball& a = balls[i];
      const Ball& b = back->balls[i];
      EXPECT_EQ(a.id, b.id);
      const float left[] = {a.x, a.y, a.vx, a.vy, a.ax, a.ay, a.radius, a.mass, a.gravity};
      const float right[] = {b.x, b.y, b.vx, b.vy, b.ax, b.ay, b.radius, b.mass, b.gravity};
      for (std::size_t f = 0; f < std::size(left); ++f) {
        EXPECT_EQ(bitsOf(left[f]), bitsOf(right[f])) << "ball " << i << " field " << f;
      }
    }
  }
}

TEST(WorldDump, ASimulatedWorldReadsBackToTheSameHash) {
  BallPhysics app(configurationB);
  ASSERT_EQ(testing_support::runHeadless(app, std::vector<olc::FrameSample>(3, testing_support::idleFrame())), olc::OK);
  const std::optional<WorldDump> back = parseDump(formatDump(app));
  ASSERT_TRUE(back.has_value());
  BallPhysics copy(configurationB);
  // Balls and selection come from the text, while the time scale is copied directly, so that it
  // cannot be the cause of differing hashes.
  copy.world.ballList = back->balls;
  copy.world.selectedBall = back->selectedBall;
  copy.world.timeScale = app.world.timeScale;
  EXPECT_EQ(testing_support::hashWorld(copy.world), testing_support::hashWorld(app.world));
}

TEST(WorldDump, RefusesTextThatIsNotADump) {
  // In order: empty text, no header, a short header, no selection line, no final newline, nine
  // fields where ten are due, a field that is no number, and a selection that is neither a number
  // nor none.
  const char* const broken[] = {
      "",
      "selected,none\n",
      "id,x,y\nselected,none\n",
      "id,x,y,vx,vy,ax,ay,radius,mass,gravity\n",
      "id,x,y,vx,vy,ax,ay,radius,mass,gravity\nselected,none",
      "id,x,y,vx,vy,ax,ay,radius,mass,gravity\n0,1,2,3,4,5,6,7,8\nselected,none\n",
      "id,x,y,vx,vy,ax,ay,radius,mass,gravity\n0,1,2,3,4,5,6,7,8,nine\nselected,none\n",
      "id,x,y,vx,vy,ax,ay,radius,mass,gravity\nselected,someone\n",
  };
  for (const char* text : broken) EXPECT_FALSE(parseDump(text).has_value()) << text;
}

// The end state of a run is a result only when every ball is where a float can say it is.
TEST(WorldDump, ANonFiniteBallFailsTheRunWithItsNumber) {
  std::vector<Ball> balls(3);
  for (std::size_t i = 0; i < balls.size(); ++i) {
    balls[i].id = static_cast<std::int32_t>(i);
    balls[i].x = 10.0f * static_cast<float>(i);
    balls[i].y = 5.0f;
  }
  // Shows that the untouched balls pass, so each exception below comes from the one field changed.
  EXPECT_NO_THROW(requireFiniteBalls(balls, 7));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    // A pointer to member lets one loop break a different field in each case.
    float Ball::*field;
    float value;
    std::string message;
  };
  const Case cases[] = {
      {&Ball::x, nan,
       "balls-sim: the run failed: ball 1 is no longer finite after 7 frames (x nan, y 5, vx 0, vy 0); "
       "nothing written"},
      {&Ball::vy, -inf,
       "balls-sim: the run failed: ball 1 is no longer finite after 7 frames (x 10, y 5, vx 0, vy "
       "-inf); nothing written"},
      {&Ball::ay, inf,
       "balls-sim: the run failed: ball 1 is no longer finite after 7 frames (x 10, y 5, vx 0, vy 0); "
       "nothing written"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the previous case's bad field out of this one.
    std::vector<Ball> broken = balls;
    broken[1].*c.field = c.value;
    broken[2].*c.field = c.value;  // the first one is named
    try {
      requireFiniteBalls(broken, 7);
      // Reached only when nothing was thrown. In the ay case the message shows finite numbers
      // throughout, since it prints position and velocity but not acceleration.
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const SimError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
      EXPECT_EQ(error.status(), ExitStatus::fileError);
    }
  }
}

}  // namespace
