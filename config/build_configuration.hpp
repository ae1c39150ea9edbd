#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The constants that differ between the four builds of the program. Everything else the
// simulation uses is fixed and lives next to the code that uses it.
struct BuildConfiguration {
  char name;                    // 'A', 'B', 'C' or 'D'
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

inline constexpr BuildConfiguration configurationA{'A', 1160, 660, 40, 4, 15, 90};
inline constexpr BuildConfiguration configurationB{'B', 1160, 660, 25, 5, 26, 120};
inline constexpr BuildConfiguration configurationC{'C', 1366, 768, 100, 3, 12, 30};
inline constexpr BuildConfiguration configurationD{'D', 1160, 660, 50, 3, 15, 90};

inline constexpr std::array<BuildConfiguration, 4> allConfigurations{configurationA, configurationB, configurationC,
                                                                     configurationD};

// For the companion tools and the tests, which handle every configuration in one process.
// The program itself never looks a configuration up at run time.
constexpr std::optional<BuildConfiguration> configurationNamed(std::string_view name) {
  for (const BuildConfiguration& configuration : allConfigurations) {
    if (name.size() == 1 && name[0] == configuration.name) return configuration;
  }
  return std::nullopt;
}
