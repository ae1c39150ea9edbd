#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/balls_sim/command_line.hpp"

namespace {

// Lets a test write its words as a braced list. The views point at string literals, so they stay
// valid after the temporary vector is gone.
CommandLine parse(const std::vector<std::string_view>& words) { return parseCommandLine(words); }

TEST(CommandLine, DefaultsWhenOnlyTheConfigurationIsGiven) {
  const CommandLine line = parse({"--config", "C"});
  const auto* options = std::get_if<SimOptions>(&line);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->configuration.name, 'C');
  EXPECT_EQ(options->frames, 600u);
  // Compared exactly, so the default has to be the float nearest to 1/60 and not some rounded
  // decimal.
  EXPECT_EQ(options->elapsed, 1.0f / 60.0f);
  EXPECT_FALSE(options->scriptPath || options->dumpPath || options->picturePath);
  EXPECT_FALSE(options->moviePath);
  // The movie settings hold their defaults even though no movie was asked for.
  EXPECT_EQ(options->movieEvery, 2u);
  EXPECT_EQ(options->movieScale, 1.0f);
  EXPECT_FALSE(options->progress);
  EXPECT_EQ(options->contactMethod, ContactMethod::fast);
}

TEST(CommandLine, ReadsEveryOption) {
  // The order is mixed on purpose: --config comes late, and --progress, which takes no value, is
  // followed directly by another option. The text 0.0333333351 reads back as the float nearest to
  // 1/30, which the exact comparison below relies on.
  const CommandLine line =
      parse({"--frames", "0",         "--elapsed", "0.0333333351",  "--script",  "s.txt",         "--dump",
             "d.csv",    "--picture", "p.png",     "--progress",    "--contact", "brute",         "--config",
             "D",        "--movie",   "m.gif",     "--movie-every", "12",        "--movie-scale", "0.25"});
  const auto* options = std::get_if<SimOptions>(&line);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->configuration.name, 'D');
  // Zero frames is a valid request, unlike a zero --movie-every.
  EXPECT_EQ(options->frames, 0u);
  EXPECT_EQ(options->elapsed, 1.0f / 30.0f);
  EXPECT_EQ(options->scriptPath, "s.txt");
  EXPECT_EQ(options->dumpPath, "d.csv");
  EXPECT_EQ(options->picturePath, "p.png");
  EXPECT_EQ(options->moviePath, "m.gif");
  EXPECT_EQ(options->movieEvery, 12u);
  EXPECT_EQ(options->movieScale, 0.25f);
  EXPECT_TRUE(options->progress);
  EXPECT_EQ(options->contactMethod, ContactMethod::brute);
}

TEST(CommandLine, RecognisesAHelpRequest) {
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--help"})));
  // Help is also recognised after other valid options, and by its short form.
  EXPECT_TRUE(std::holds_alternative<HelpRequest>(parse({"--config", "A", "-h"})));
}

// One refused command line and a part of the message it must produce.
struct BadLine {
  std::vector<std::string_view> words;
  const char* messagePart;
};

TEST(CommandLine, RefusesWithOneLineSayingWhy) {
  const BadLine cases[] = {
      {{}, "--config is required"},
      {{"--frames", "10"}, "--config is required"},
      {{"--config", "Z"}, "'Z' is not a configuration"},
      {{"--config", "b"}, "'b' is not a configuration"},
      {{"--config", "AB"}, "'AB' is not a configuration"},
      {{"--config"}, "--config needs a value"},
      {{"--config", "A", "--frames"}, "--frames needs a value"},
      {{"--config", "A", "--frames", "-1"}, "'-1' is not a frame count"},
      {{"--config", "A", "--frames", "ten"}, "'ten' is not a frame count"},
      {{"--config", "A", "--frames", "1.5"}, "'1.5' is not a frame count"},
      {{"--config", "A", "--elapsed", "-0.1"}, "'-0.1' is not a time"},
      {{"--config", "A", "--elapsed", "fast"}, "'fast' is not a time"},
      {{"--config", "A", "--elapsed", "inf"}, "'inf' is not a time"},
      {{"--config", "A", "--elapsed", "5.00000048"}, "'5.00000048' is longer than the longest elapsed time, 5 seconds"},
      {{"--config", "A", "--elapsed", "3.4028235e38"}, "is longer than the longest elapsed time"},
      {{"--config", "A", "--frames", "1\n\x1b]0;x\a"}, "--frames '1\\n\\x1b]0;x\\x07' is not a frame count"},
      {{"--config", "A", "--x\ty"}, "unknown option '--x\\ty'"},
      {{"--config", "A", "--contact", "grid"}, "'grid' is not a contact method"},
      {{"--config", "A", "--dump", ""}, "--dump needs a file name"},
      {{"--config", "A", "--config", "B"}, "--config given twice"},
      {{"--config", "A", "--progress", "--progress"}, "--progress given twice"},
      {{"--config", "A", "--fast"}, "unknown option '--fast'"},
      {{"--config", "A", "extra"}, "unknown option 'extra'"},
      {{"--config", "A", "--movie", ""}, "--movie needs a file name"},
      {{"--config", "A", "--movie", "m.gif", "--movie-every", "0"}, "'0' is not a frame interval"},
      {{"--config", "A", "--movie", "m.gif", "--movie-every", "2.5"}, "'2.5' is not a frame interval"},
      {{"--config", "A", "--movie", "m.gif", "--movie-scale", "0"}, "'0' is not a scale"},
      {{"--config", "A", "--movie", "m.gif", "--movie-scale", "1.01"}, "'1.01' is not a scale"},
      {{"--config", "A", "--movie", "m.gif", "--movie-scale", "nan"}, "'nan' is not a scale"},
      {{"--config", "A", "--movie-every", "3"}, "--movie-every needs --movie"},
      {{"--config", "A", "--movie-scale", "0.5"}, "--movie-scale needs --movie"},
  };
  for (const BadLine& bad : cases) {
    const CommandLine line = parse(bad.words);
    const auto* message = std::get_if<std::string>(&line);
    ASSERT_NE(message, nullptr) << bad.messagePart;
    EXPECT_NE(message->find(bad.messagePart), std::string::npos) << *message;
    EXPECT_EQ(message->find('\n'), std::string::npos) << *message;
  }
}

}  // namespace
