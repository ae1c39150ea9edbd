#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>

#include "tests/reliability/checked_run.hpp"

// Random input, as a person playing with the sandbox gives it, in every configuration: every
// frame must keep the world's invariants, and the run must end cleanly.
//
// BALLS_RANDOM_FRAMES frames are run per configuration, in BALLS_RANDOM_SHARDS tests that ctest
// can run side by side. A failing script is shrunk and written to the working directory, to be
// kept under tests/reliability/regressions/.

namespace {

using reliability::RunOutcome;
using reliability::Script;

constexpr std::size_t shortestScript = 20;   // frames
constexpr std::size_t longestScript = 100;   // frames: enough for dropped balls to pile up
constexpr std::size_t shrinkRunBudget = 80;  // runs spent on making a failing script short

std::uint64_t shardSeed(char configuration, std::size_t shard) {
  return (static_cast<std::uint64_t>(static_cast<unsigned char>(configuration)) << 32) ^
         (shard * 0x9E3779B97F4A7C15ull);
}

void keepFailure(const BuildConfiguration& configuration, const Script& failing, std::uint64_t seed) {
  const Script shrunk = reliability::shrinkScript(configuration, failing, shrinkRunBudget);
  const RunOutcome outcome = reliability::runChecked(configuration, shrunk);
  const std::string path = std::string(1, configuration.name) + "-seed-" + std::to_string(seed) + ".txt";
  std::ofstream(path) << reliability::scriptText(shrunk);
  ADD_FAILURE() << "configuration " << configuration.name << ", seed " << seed << ", shrunk to " << shrunk.size()
                << " frames and written to " << path << ": "
                << (outcome.violation ? *outcome.violation : "(the shrunk script passes: the fault depends on more)")
                << "\n"
                << reliability::scriptText(shrunk);
}

class RandomInput : public testing::TestWithParam<std::tuple<char, std::size_t>> {};

TEST_P(RandomInput, EveryFrameKeepsTheInvariants) {
  const auto [name, shard] = GetParam();
  const BuildConfiguration configuration = *configurationNamed(std::string_view(&name, 1));
  const std::uint64_t shardFrames = BALLS_RANDOM_FRAMES / BALLS_RANDOM_SHARDS;

  reliability::ScriptRandom lengths{shardSeed(name, shard)};
  std::uint64_t framesRun = 0;
  std::size_t scripts = 0;
  while (framesRun < shardFrames) {
    const std::uint64_t seed = lengths.next();
    const std::size_t wanted =
        shortestScript + static_cast<std::size_t>(lengths.below(longestScript - shortestScript + 1));
    const std::size_t frameCount = std::min<std::size_t>(wanted, shardFrames - framesRun);
    const Script script = reliability::generateScript(seed, frameCount, configuration);
    const RunOutcome outcome = reliability::runChecked(configuration, script);
    framesRun += outcome.framesRun;
    ++scripts;
    if (outcome.violation) {
      keepFailure(configuration, script, seed);
      return;
    }
  }
  RecordProperty("frames", std::to_string(framesRun));
  std::printf("configuration %c shard %zu: %llu frames in %zu scripts\n", name, shard,
              static_cast<unsigned long long>(framesRun), scripts);
}

INSTANTIATE_TEST_SUITE_P(AllConfigurations, RandomInput,
                         testing::Combine(testing::ValuesIn(configurationNames),
                                          testing::Range<std::size_t>(0, BALLS_RANDOM_SHARDS)),
                         [](const testing::TestParamInfo<RandomInput::ParamType>& test) {
                           return std::string(1, std::get<0>(test.param)) + "_" +
                                  std::to_string(std::get<1>(test.param));
                         });

}  // namespace
