// The four build configurations: every field and every derived value, side by side.
#include <gtest/gtest.h>

#include <vector>

#include "config/build_configuration.hpp"
#include "scene/starting_field.hpp"
#include "sim/ball.hpp"

namespace {

// The rows of the table are filled by position, so the order of these members must match the order
// of the columns.
struct ConfigurationRow {
  char name;
  std::int32_t screenWidth, screenHeight, subStepCount, radiusBase, gridGap, velocityFactor;
  float spawnX, spawnY;
  std::int32_t gridStep, gridStart, columnLimit, rowLimit;
  double radiusAmplitude;
  std::size_t startingBalls;
};

// Rows stand in the order of allConfigurations, as the test pairs them by index. The numbers of B
// fit together so: step 2 * 5 + 26 = 36, start 36 / 2 = 18, limits 1160 - 5 and 660 - 5, and 32
// columns by 18 rows below those limits make 576 balls. The limits are exclusive: in C a 43rd row
// would be centred at 9 + 42 * 18 = 765, the limit itself, so 76 * 42 = 3192 balls remain.
constexpr ConfigurationRow table[] = {
    {'A', 1160, 660, 40, 4, 15, 90, 580.0f, 330.0f, 23, 11, 1156, 656, 2.0, 1450},
    {'B', 1160, 660, 25, 5, 26, 120, 580.0f, 330.0f, 36, 18, 1155, 655, 2.5, 576},
    {'C', 1366, 768, 100, 3, 12, 30, 683.0f, 384.0f, 18, 9, 1363, 765, 1.5, 3192},
    {'D', 1160, 660, 50, 3, 15, 90, 580.0f, 330.0f, 21, 10, 1157, 657, 1.5, 1705},
};

// Everything is a compile-time constant: a wrong value stops the build, not only this test.
static_assert(configurationA.screenWidth == 1160 && configurationC.screenHeight == 768);
static_assert(configurationC.spawnX() == 683.0f && configurationB.gridStart() == 18);

TEST(BuildConfiguration, EveryFieldAndDerivedValueOfAllFour) {
  // Has to hold before the loop, which indexes both lists with the same i.
  ASSERT_EQ(allConfigurations.size(), std::size(table));
  for (std::size_t i = 0; i < std::size(table); ++i) {
    const ConfigurationRow& row = table[i];
    const BuildConfiguration& c = allConfigurations[i];
    SCOPED_TRACE(std::string("configuration ") + row.name);
    EXPECT_EQ(c.name, row.name);
    EXPECT_EQ(c.screenWidth, row.screenWidth);
    EXPECT_EQ(c.screenHeight, row.screenHeight);
    EXPECT_EQ(c.subStepCount, row.subStepCount);
    EXPECT_EQ(c.radiusBase, row.radiusBase);
    EXPECT_EQ(c.gridGap, row.gridGap);
    EXPECT_EQ(c.velocityFactor, row.velocityFactor);
    // Exact: the spawn point is the centre of the screen as a single-precision value.
    EXPECT_EQ(c.spawnX(), row.spawnX);
    EXPECT_EQ(c.spawnY(), row.spawnY);
    EXPECT_EQ(c.gridStep(), row.gridStep);
    EXPECT_EQ(c.gridStart(), row.gridStart);
    EXPECT_EQ(c.columnLimit(), row.columnLimit);
    EXPECT_EQ(c.rowLimit(), row.rowLimit);
    EXPECT_EQ(c.radiusAmplitude(), row.radiusAmplitude);

    // A new vector for each configuration, because appendStartingField adds to what is already
    // there.
    std::vector<Ball> field;
    appendStartingField(field, c);
    EXPECT_EQ(field.size(), row.startingBalls);
  }
}

TEST(BuildConfiguration, LookedUpByNameOnlyForTheFourNames) {
  for (const ConfigurationRow& row : table) {
    const std::optional<BuildConfiguration> found = configurationNamed(std::string(1, row.name));
    ASSERT_TRUE(found) << row.name;
    EXPECT_EQ(found->name, row.name);
    EXPECT_EQ(found->subStepCount, row.subStepCount);
  }
  // "a" shows that case matters, and "AB" that a valid first letter is not enough.
  for (const char* unknown : {"", "E", "a", "AB", "0"}) EXPECT_FALSE(configurationNamed(unknown)) << unknown;
}

}  // namespace
