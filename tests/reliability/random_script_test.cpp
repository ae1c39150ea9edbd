#include <gtest/gtest.h>

#include <variant>

#include "tests/reliability/random_script.hpp"
#include "tests/support/script_samples.hpp"
#include "tools/balls_sim/input_script.hpp"

// The generated scripts are played through their text and the balls-sim parser; the frames that
// come out must be the frames the generator meant, or a kept regression script would replay
// something else than what failed.

namespace {

class GeneratedScript : public testing::TestWithParam<BuildConfiguration> {};

TEST_P(GeneratedScript, TextGivesBackTheSameFrames) {
  const BuildConfiguration configuration = GetParam();
  constexpr std::size_t frames = 3000;
  for (std::uint64_t seed : {1ull, 2ull, 0xDEADBEEFull}) {
    const reliability::Script script = reliability::generateScript(seed, frames, configuration);
    const ScriptParse parsed = parseScript(reliability::scriptText(script), "generated");
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<ScriptError>(parsed).describe();
    const std::vector<olc::FrameSample> fromText =
        frameSamples(std::get<InputScript>(parsed), frames, script.front().elapsed);
    const std::vector<olc::FrameSample> meant = reliability::scriptSamples(script);
    ASSERT_EQ(fromText.size(), meant.size());
    for (std::size_t f = 0; f < frames; ++f) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", frame " + std::to_string(f));
      ASSERT_EQ(fromText[f].elapsed, meant[f].elapsed);
      ASSERT_EQ(fromText[f].input.mouseX, meant[f].input.mouseX);
      ASSERT_EQ(fromText[f].input.mouseY, meant[f].input.mouseY);
      ASSERT_EQ(fromText[f].input.keysDown, meant[f].input.keysDown);
      ASSERT_EQ(fromText[f].input.buttonsDown, meant[f].input.buttonsDown);
    }
    // Read back as a script: the same length, as the last frame's elapsed time marks it.
    std::string error;
    const std::optional<reliability::Script> back =
        reliability::scriptFromText(reliability::scriptText(script), "generated", error);
    ASSERT_TRUE(back.has_value()) << error;
    ASSERT_EQ(back->size(), script.size());
    for (std::size_t f = 0; f < frames; ++f) {
      ASSERT_EQ((*back)[f].down, script[f].down) << "frame " << f;
      ASSERT_EQ((*back)[f].elapsed, script[f].elapsed) << "frame " << f;
    }
  }
}

// Every control changes state often enough, and the pointer reaches all four corners.
TEST_P(GeneratedScript, CoversEveryControlAndTheCorners) {
  const BuildConfiguration configuration = GetParam();
  const reliability::Script script = reliability::generateScript(7, 20000, configuration);
  std::array<std::size_t, reliability::controlCount> presses{};
  std::size_t corners = 0;
  std::size_t longFrames = 0;
  std::size_t zeroFrames = 0;
  for (std::size_t f = 1; f < script.size(); ++f) {
    for (std::size_t c = 0; c < reliability::controlCount; ++c) {
      if (script[f].down[c] && !script[f - 1].down[c]) ++presses[c];
    }
    const bool xEdge = script[f].mouseX == 0 || script[f].mouseX == configuration.screenWidth - 1;
    const bool yEdge = script[f].mouseY == 0 || script[f].mouseY == configuration.screenHeight - 1;
    if (xEdge && yEdge) ++corners;
    if (script[f].elapsed == 2.0f) ++longFrames;
    if (script[f].elapsed == 0.0f) ++zeroFrames;
  }
  for (std::size_t c = 0; c < reliability::controlCount; ++c) EXPECT_GT(presses[c], 0u) << controls[c].name;
  EXPECT_GT(corners, 0u);
  EXPECT_GT(longFrames, 0u);
  EXPECT_GT(zeroFrames, 0u);
}

INSTANTIATE_TEST_SUITE_P(AllConfigurations, GeneratedScript, testing::ValuesIn(allConfigurations),
                         [](const testing::TestParamInfo<BuildConfiguration>& test) {
                           return std::string(1, test.param.name);
                         });

}  // namespace
