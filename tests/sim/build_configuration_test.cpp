// The build configurations: every field and every derived value of the four the program has always
// had, side by side; and the build's reading of the table (configurations.json) against the table.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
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

TEST(BuildConfiguration, EveryFieldAndDerivedValueOfTheFour) {
  for (const ConfigurationRow& row : table) {
    SCOPED_TRACE(std::string("configuration ") + row.name);
    const std::optional<BuildConfiguration> found = configurationNamed(std::string(1, row.name));
    ASSERT_TRUE(found);
    const BuildConfiguration& c = *found;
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

    std::vector<Ball> field;
    appendStartingField(field, c);
    EXPECT_EQ(field.size(), row.startingBalls);
  }
  EXPECT_EQ(configurationA.name, 'A');
  EXPECT_EQ(configurationD.subStepCount, 50);
}

TEST(BuildConfiguration, LookedUpByNameOnlyForTheNamesOfTheTable) {
  for (const BuildConfiguration& configuration : allConfigurations) {
    const std::optional<BuildConfiguration> found = configurationNamed(std::string(1, configuration.name));
    ASSERT_TRUE(found) << configuration.name;
    EXPECT_EQ(found->name, configuration.name);
    EXPECT_EQ(found->subStepCount, configuration.subStepCount);
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool listed =
        std::string_view(configurationNames.data(), configurationNames.size()).find(letter) != std::string_view::npos;
    EXPECT_EQ(configurationNamed(std::string(1, letter)).has_value(), listed) << letter;
  }
  for (const char* unknown : {"", "a", "AB", "0", "AA"}) EXPECT_FALSE(configurationNamed(unknown)) << unknown;
  EXPECT_EQ(joinedConfigurationNames(", ", " or ").substr(0, 3), "A, ");
}

TEST(BuildConfiguration, NamesAreOneCapitalLetterEachAndListedOnce) {
  for (std::size_t i = 0; i < allConfigurations.size(); ++i) {
    const char name = allConfigurations[i].name;
    EXPECT_TRUE(name >= 'A' && name <= 'Z') << name;
    EXPECT_EQ(configurationNames[i], name);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(allConfigurations[j].name, name);
  }
}

// The build reads the table by matching its rows (cmake/configurations.cmake), with the starting
// field's size by the grid's rule, and writes what it read for the scripts, pages and tests: it
// must be what the compiler made of the same rows, configuration by configuration, in order.
TEST(BuildConfiguration, TheBuildReadsTheTableAsTheCompilerDoes) {
  std::ifstream file(BALLS_CONFIGURATIONS_JSON);
  ASSERT_TRUE(file) << BALLS_CONFIGURATIONS_JSON;
  const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::string expected = "{\n  \"configurations\": [\n";
  for (std::size_t i = 0; i < allConfigurations.size(); ++i) {
    const BuildConfiguration& c = allConfigurations[i];
    std::vector<Ball> field;
    appendStartingField(field, c);
    const std::string name(1, c.name);
    expected += "    {\"name\": \"" + name + "\", \"program\": \"balls-" + name +
                "\", \"screenWidth\": " + std::to_string(c.screenWidth) +
                ", \"screenHeight\": " + std::to_string(c.screenHeight) +
                ", \"subStepCount\": " + std::to_string(c.subStepCount) +
                ", \"radiusBase\": " + std::to_string(c.radiusBase) + ", \"gridGap\": " + std::to_string(c.gridGap) +
                ", \"velocityFactor\": " + std::to_string(c.velocityFactor) +
                ", \"startingBalls\": " + std::to_string(field.size()) + "}" +
                (i + 1 < allConfigurations.size() ? ",\n" : "\n");
  }
  expected += "  ],\n";
  EXPECT_EQ(written.substr(0, expected.size()), expected);
}

}  // namespace
