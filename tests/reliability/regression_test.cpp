#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/checked_run.hpp"

// Scripts that once broke an invariant, shrunk and kept: each must now run to its end with every
// invariant kept. A file's name starts with the configuration it ran in: `B-what-broke.txt`.

namespace {

std::vector<std::string> regressionFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(BALLS_REGRESSION_DIRECTORY)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Regression : public testing::TestWithParam<std::string> {};

TEST_P(Regression, RunsWithEveryInvariantKept) {
  const std::string& file = GetParam();
  const std::optional<BuildConfiguration> configuration = configurationNamed(file.substr(0, 1));
  ASSERT_TRUE(configuration.has_value()) << file << " does not start with the name of a configuration";
  std::ifstream in(std::string(BALLS_REGRESSION_DIRECTORY) + "/" + file);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const std::optional<reliability::Script> script = reliability::scriptFromText(text.str(), file, error);
  ASSERT_TRUE(script.has_value()) << error;
  ASSERT_FALSE(script->empty());
  const reliability::RunOutcome outcome = reliability::runChecked(*configuration, *script);
  EXPECT_FALSE(outcome.violation) << *outcome.violation;
}

// The directory may hold no script at all while nothing is known to have broken.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Regression);

INSTANTIATE_TEST_SUITE_P(Kept, Regression, testing::ValuesIn(regressionFiles()),
                         [](const testing::TestParamInfo<std::string>& test) {
                           std::string name;
                           for (char c : test.param.substr(0, test.param.size() - 4))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
