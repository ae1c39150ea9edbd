#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "scene/starting_field.hpp"
#include "tests/sim/sim_test_balls.hpp"

namespace {

using sim_test::bitsOf;

// The field is appended, so starting from an empty vector is what lets the tests use a ball's id
// as its index.
std::vector<Ball> startingField(const BuildConfiguration& configuration) {
  std::vector<Ball> balls;
  appendStartingField(balls, configuration);
  return balls;
}

// y*y - x*x*x - x*y, computed wide and then cut to 32 bits the way two's-complement wraps.
std::int32_t wrappedPhase(std::int64_t x, std::int64_t y) {
  // The largest x is 1359, whose cube is about 2.5e9: too big for 32 bits, but far inside 64.
  const std::int64_t wide = y * y - (x * x) * x - x * y;
  // Going through unsigned types keeps the low 32 bits. For C's ball 3024, -2222459289 +
  // 4294967296 = 2072508007, the phase in the table.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

double radiusOfPhase(double k, std::int32_t radiusBase) {
  // The divisor is the float nearest to 6.2 written out as a double. Plain 6.2 would not do: over
  // the hundreds of millions of periods in a large phase, the tiny difference shifts the angle.
  // fmod keeps the sign of k, so a negative phase gives a negative angle.
  const double s = std::sin(std::fmod(k, 6.19999980926513671875));
  return s * (radiusBase / 2.0) + radiusBase;
}

// One expected ball; id is also its index in the field, and k is the phase after wrapping.
struct WorkedBall {
  char configuration;
  std::int32_t id;
  float x, y;
  std::int64_t k;
  float vx, vy;
  double radius;  // to six decimals
  double mass;    // to four decimals
};

// The first balls of every configuration, one of the second column, the last one, and C's first
// ball whose phase wraps. Configuration B's vy is a negative zero.
const WorkedBall workedBalls[] = {
    {'A', 0, 11, 11, -1331, -91, -450, 5.743192, 229.7277},
    {'A', 1, 11, 34, -549, -91, -450, 4.511115, 180.4446},
    {'A', 2, 11, 57, 1291, -1, -450, 5.970913, 238.8365},
    {'A', 3, 11, 80, 4189, -91, -450, 2.486227, 99.4491},
    {'A', 29, 34, 11, -39557, -91, -360, 2.315744, 92.6298},
    {'A', 1449, 1138, 655, -1474076437, -91, -360, 2.324047, 92.9619},
    {'B', 0, 18, 18, -5832, -1, -0.0f, 6.892299, 275.6920},
    {'B', 1, 18, 54, -3888, -1, -0.0f, 3.588147, 143.5259},
    {'B', 2, 18, 90, 648, -121, -0.0f, 4.854015, 194.1606},
    {'B', 18, 54, 18, -158112, -1, -0.0f, 6.150724, 246.0290},
    {'B', 575, 1134, 630, -1458591624, -121, -0.0f, 7.468359, 298.7343},
    {'C', 0, 9, 9, -729, -31, -90, 3.663811, 146.5524},
    {'C', 1, 9, 27, -243, -31, -90, 1.601937, 64.0775},
    {'C', 42, 27, 9, -19845, -31, -90, 4.438127, 177.5251},
    {'C', 3024, 1305, 9, 2072508007, -31, -90, 4.473795, 178.9518},
    {'C', 3191, 1359, 747, 1784598853, -1, -90, 2.762132, 110.4853},
    {'D', 0, 10, 10, -1000, -1, -360, 1.539239, 61.5696},
    {'D', 1, 10, 31, -349, -91, -360, 1.539232, 61.5693},
    {'D', 2, 10, 52, 1184, -91, -360, 2.580929, 103.2372},
    {'D', 31, 31, 10, -30001, -1, -90, 4.158267, 166.3307},
    {'D', 1704, 1144, 640, -1497516544, -1, -360, 4.090613, 163.6245},
};

TEST(StartingField, WorkedExampleBallsBitForBit) {
  for (const WorkedBall& expected : workedBalls) {
    // The name is a single char with no terminator, so the view is given its length of 1.
    const BuildConfiguration configuration = *configurationNamed(std::string_view(&expected.configuration, 1));
    const std::vector<Ball> balls = startingField(configuration);
    SCOPED_TRACE(testing::Message() << expected.configuration << " id " << expected.id);
    // Stops the test before the index below could run past the end of a field that is too short.
    ASSERT_LT(static_cast<std::size_t>(expected.id), balls.size());
    const Ball& ball = balls[static_cast<std::size_t>(expected.id)];

    EXPECT_EQ(ball.id, expected.id);
    EXPECT_EQ(bitsOf(ball.x), bitsOf(expected.x));
    EXPECT_EQ(bitsOf(ball.y), bitsOf(expected.y));
    EXPECT_EQ(bitsOf(ball.vx), bitsOf(expected.vx));
    // For configuration B this fails on a positive zero, which an ordinary float comparison would
    // let through.
    EXPECT_EQ(bitsOf(ball.vy), bitsOf(expected.vy)) << "vy " << ball.vy;
    EXPECT_EQ(bitsOf(ball.ax), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(ball.ay), bitsOf(0.0f));
    EXPECT_EQ(bitsOf(ball.gravity), bitsOf(7000.0f));

    // Centres lie on whole pixels, so the casts to integers lose nothing.
    const std::int32_t k = wrappedPhase(static_cast<std::int64_t>(expected.x), static_cast<std::int64_t>(expected.y));
    EXPECT_EQ(k, expected.k);
    // Six decimals cannot name one float, so the bits are those of the double formula rounded
    // once, and the value must agree with the decimals.
    EXPECT_EQ(bitsOf(ball.radius), bitsOf(static_cast<float>(radiusOfPhase(k, configuration.radiusBase))));
    // Half a unit of the table's sixth decimal; the mass below is likewise held to half a unit of
    // its fourth.
    EXPECT_NEAR(ball.radius, expected.radius, 5e-7);
    // The mass comes from the radius already rounded to float, not from the double behind it.
    EXPECT_EQ(bitsOf(ball.mass), bitsOf(ball.radius * 40.0f));
    EXPECT_NEAR(ball.mass, expected.mass, 5e-5);
  }
}

TEST(StartingField, RadiusUsesThePhaseWrappedTo32Bits) {
  // x = 1305, y = 9: the cube leaves the 32-bit range; the wide value would give another radius.
  const std::vector<Ball> balls = startingField(configurationC);
  // C has 42 rows, so ball 3024 is the top of column 72, at x = 9 + 72 * 18 = 1305.
  const Ball& ball = balls[3024];
  ASSERT_EQ(ball.x, 1305.0f);
  ASSERT_EQ(ball.y, 9.0f);
  // The first factor is 64 bits wide, which makes the whole cube wide; in plain int it would
  // overflow.
  const std::int64_t wide = 9 * 9 - std::int64_t{1305} * 1305 * 1305 - 1305 * 9;
  EXPECT_EQ(wide, -2222459289);
  EXPECT_NEAR(ball.radius, 4.473795, 5e-7);
  // The unwrapped phase gives 4.285526 instead of 4.473795, so the check above does tell the two
  // apart.
  EXPECT_NEAR(static_cast<float>(radiusOfPhase(static_cast<double>(wide), 3)), 4.285526, 5e-7);
  // Exactly C's last four columns wrap.
  std::set<float> wrappedColumns;
  for (const Ball& each : balls) {
    const auto x = static_cast<std::int64_t>(each.x);
    const auto y = static_cast<std::int64_t>(each.y);
    const std::int64_t k = y * y - x * x * x - x * y;
    if (k != wrappedPhase(x, y)) wrappedColumns.insert(each.x);
  }
  // The column before these, x = 1287, has a cube of 2131746903, which still fits together with
  // the terms in y.
  EXPECT_EQ(wrappedColumns, (std::set<float>{1305, 1323, 1341, 1359}));
}

struct FieldSummary {
  char configuration;
  std::int32_t columns, rows;
  float step;  // pixels between neighbouring centres: the gap plus two base radii
  float firstX, lastX, firstY, lastY;
  double minRadius, maxRadius;
  double minMass, maxMass;
  // Velocities are collected as bits because a set of floats would treat -0.0 and 0.0 as the same
  // element.
  std::set<std::uint32_t> vxBits;
  std::set<std::uint32_t> vyBits;
};

std::set<std::uint32_t> bitSet(std::initializer_list<float> values) {
  std::set<std::uint32_t> bits;
  for (float value : values) bits.insert(bitsOf(value));
  return bits;
}

// Compares whole fields: the count and order of the balls, the extremes of radius and mass, and
// the exact set of velocities that occur.
TEST(StartingField, EveryConfigurationMatchesItsSummary) {
  // The zeros of vy are negative zeros: fmod of a non-positive multiple of 6.
  const FieldSummary summaries[] = {
      {'A', 50, 29, 23, 11, 1138, 11, 655, 2.000003, 5.999993, 80.0001, 239.9997, bitSet({-1, -91}),
       bitSet({-0.0f, -90, -180, -270, -360, -450})},
      {'B', 32, 18, 36, 18, 1134, 18, 630, 2.500212, 7.5, 100.0085, 300, bitSet({-1, -121}), bitSet({-0.0f})},
      {'C', 76, 42, 18, 9, 1359, 9, 747, 1.5, 4.5, 60, 180, bitSet({-1, -31}), bitSet({-90})},
      {'D', 55, 31, 21, 10, 1144, 10, 640, 1.5, 4.5, 60, 180, bitSet({-1, -91}), bitSet({-90, -360})},
  };
  for (const FieldSummary& expected : summaries) {
    const BuildConfiguration configuration = *configurationNamed(std::string_view(&expected.configuration, 1));
    SCOPED_TRACE(expected.configuration);
    const std::vector<Ball> balls = startingField(configuration);
    // Also guards the reads of balls[0] below, which seed the minima and maxima.
    ASSERT_EQ(balls.size(), static_cast<std::size_t>(expected.columns * expected.rows));

    std::set<float> xs, ys;
    std::set<std::uint32_t> vxBits, vyBits;
    float minRadius = balls[0].radius, maxRadius = balls[0].radius;
    float minMass = balls[0].mass, maxMass = balls[0].mass;
    for (std::size_t i = 0; i < balls.size(); ++i) {
      const Ball& ball = balls[i];
      ASSERT_EQ(ball.id, static_cast<std::int32_t>(i));
      // Column by column, each column top down.
      const auto column = static_cast<std::int32_t>(i) / expected.rows;
      // In B, with 18 rows, ball 19 is in column 1 and row 1, so its centre is (54, 54).
      const auto row = static_cast<std::int32_t>(i) % expected.rows;
      // Exact comparison is sound here, since small whole numbers are represented exactly in a
      // float.
      ASSERT_EQ(ball.x, expected.firstX + static_cast<float>(column) * expected.step);
      ASSERT_EQ(ball.y, expected.firstY + static_cast<float>(row) * expected.step);
      xs.insert(ball.x);
      ys.insert(ball.y);
      vxBits.insert(bitsOf(ball.vx));
      vyBits.insert(bitsOf(ball.vy));
      minRadius = std::min(minRadius, ball.radius);
      maxRadius = std::max(maxRadius, ball.radius);
      minMass = std::min(minMass, ball.mass);
      maxMass = std::max(maxMass, ball.mass);
    }
    // The sets drop duplicates, so their sizes are the numbers of distinct columns and rows.
    EXPECT_EQ(xs.size(), static_cast<std::size_t>(expected.columns));
    EXPECT_EQ(ys.size(), static_cast<std::size_t>(expected.rows));
    EXPECT_EQ(*xs.begin(), expected.firstX);
    EXPECT_EQ(*xs.rbegin(), expected.lastX);
    EXPECT_EQ(*ys.begin(), expected.firstY);
    EXPECT_EQ(*ys.rbegin(), expected.lastY);
    EXPECT_NEAR(minRadius, expected.minRadius, 5e-7);
    EXPECT_NEAR(maxRadius, expected.maxRadius, 5e-7);
    EXPECT_NEAR(minMass, expected.minMass, 5e-5);
    EXPECT_NEAR(maxMass, expected.maxMass, 5e-5);
    EXPECT_EQ(vxBits, expected.vxBits);
    EXPECT_EQ(vyBits, expected.vyBits);
  }
}

TEST(StartingField, OnlyTheLastRowOfAReachesBelowTheFloor) {
  // A fact of the four fields (a new configuration's field may reach below the floor too).
  for (const BuildConfiguration& configuration : {configurationA, configurationB, configurationC, configurationD}) {
    std::int32_t below = 0;
    for (const Ball& ball : startingField(configuration)) {
      if (ball.y + ball.radius > static_cast<float>(configuration.screenHeight)) {
        EXPECT_EQ(ball.y, 655.0f);
        ++below;
      }
    }
    EXPECT_EQ(below, configuration.name == 'A' ? 19 : 0) << configuration.name;
  }
}

// Radii stay within one and a half times the base, so two neighbours reach at most three bases: 12
// pixels in A, against a step of 23.
TEST(StartingField, NoTwoBallsTouch) {
  for (const BuildConfiguration& configuration : allConfigurations) {
    const std::vector<Ball> balls = startingField(configuration);
    for (std::size_t i = 0; i < balls.size(); ++i) {
      // Starting at i + 1 takes each pair once; for C's 3192 balls that is still about 5.1 million
      // pairs.
      for (std::size_t j = i + 1; j < balls.size(); ++j) {
        const float dx = balls[i].x - balls[j].x;
        const float dy = balls[i].y - balls[j].y;
        const float reach = balls[i].radius + balls[j].radius;
        // Comparing squares avoids a square root, and the strict sign means that balls which just
        // touch would fail.
        ASSERT_LT(reach * reach, dx * dx + dy * dy) << configuration.name << " " << i << " " << j;
      }
    }
  }
}

// Would catch a build that depends on something left over from the one before it.
TEST(StartingField, TwoBuildsAreIdenticalBitForBit) {
  const std::vector<Ball> first = startingField(configurationD);
  const std::vector<Ball> second = startingField(configurationD);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    for (auto field : {&Ball::x, &Ball::y, &Ball::vx, &Ball::vy, &Ball::radius, &Ball::mass}) {
      ASSERT_EQ(bitsOf(first[i].*field), bitsOf(second[i].*field)) << i;
    }
  }
}

}  // namespace
