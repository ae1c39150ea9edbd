#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The constants that differ between the builds of the program. Everything else the simulation
// uses is fixed and lives next to the code that uses it.
struct BuildConfiguration {
  char name;                    // a capital letter: the program is balls-<name>
  std::int32_t screenWidth;     // pixels; also the x of the right wall
  std::int32_t screenHeight;    // pixels; also the y of the floor
  std::int32_t subStepCount;    // sub-steps per frame; also the divisor of the step size
  std::int32_t radiusBase;      // pixels: radius of a starting ball before its variation
  std::int32_t gridGap;         // pixels: free gap between base-radius discs of the starting grid
  std::int32_t velocityFactor;  // scale of the starting velocities (used as a double)

  // Derived values, the same rules in every configuration.
  constexpr float spawnX() const { return static_cast<float>(screenWidth) / 2.0f; }
  constexpr float spawnY() const { return static_cast<float>(screenHeight) / 2.0f; }
  constexpr std::int32_t gridStep() const { return gridGap + 2 * radiusBase; }
  constexpr std::int32_t gridStart() const { return gridStep() / 2; }
  constexpr std::int32_t columnLimit() const { return screenWidth - radiusBase; }
  constexpr std::int32_t rowLimit() const { return screenHeight - radiusBase; }
  constexpr double radiusAmplitude() const { return static_cast<double>(radiusBase) / 2.0; }
};

// The configurations: the one list of them. Everything else that names or counts them takes them
// from here: the programs, pages, menu entries and manual pages are made for the rows that CMake
// reads from this table (cmake/configurations.cmake), which also writes configurations.json into
// the build tree for the scripts, the JavaScript and the docs; the tools and tests loop over it.
// One row a line, as BuildConfiguration{'name', screenWidth, screenHeight, subStepCount,
// radiusBase, gridGap, velocityFactor}: a row CMake cannot read stops the configuration (the
// formatter is kept off it, since it would put several rows on a line).
// clang-format off
inline constexpr std::array allConfigurations{
    BuildConfiguration{'A', 1160, 660, 40, 4, 15, 90},
    BuildConfiguration{'B', 1160, 660, 25, 5, 26, 120},
    BuildConfiguration{'C', 1366, 768, 100, 3, 12, 30},
    BuildConfiguration{'D', 1160, 660, 50, 3, 15, 90},
};
// clang-format on

// For the companion tools and the tests, which handle every configuration in one process.
// The program itself never looks a configuration up at run time.
constexpr std::optional<BuildConfiguration> configurationNamed(std::string_view name) {
  for (const BuildConfiguration& configuration : allConfigurations) {
    if (name.size() == 1 && name[0] == configuration.name) return configuration;
  }
  return std::nullopt;
}

// The names of the table, in its order.
inline constexpr std::array<char, allConfigurations.size()> configurationNames = [] {
  std::array<char, allConfigurations.size()> names{};
  for (std::size_t i = 0; i < allConfigurations.size(); ++i) names[i] = allConfigurations[i].name;
  return names;
}();

// The names of the table, in its order, for a message: ("|", "|") gives "A|B|C|D", (", ", " or ")
// gives "A, B, C or D".
inline std::string joinedConfigurationNames(std::string_view between, std::string_view beforeLast) {
  std::string text;
  for (std::size_t i = 0; i < allConfigurations.size(); ++i) {
    if (i > 0) text += i + 1 == allConfigurations.size() ? beforeLast : between;
    text += allConfigurations[i].name;
  }
  return text;
}

// The configuration of the table called `name`, which must be there (a compile-time error otherwise).
consteval BuildConfiguration configurationOf(char name) {
  return configurationNamed(std::string_view(&name, 1)).value();
}

// The four the tests and benchmarks name.
inline constexpr BuildConfiguration configurationA = configurationOf('A');
inline constexpr BuildConfiguration configurationB = configurationOf('B');
inline constexpr BuildConfiguration configurationC = configurationOf('C');
inline constexpr BuildConfiguration configurationD = configurationOf('D');
