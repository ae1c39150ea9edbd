// libFuzzer target: the input is a balls-sim script, preceded by one byte that picks the
// configuration (its letter; any other byte wraps round the table). A script that the parser refuses is skipped; any
// other is run through the whole engine with every invariant checked after every frame, and a broken one aborts with
// the shrunk script. Built only with clang (-DBALLS_FUZZ=ON); see README.md for a run by hand. The default tests call
// it too, on the inputs that once stopped a campaign (fuzz_input_test.cpp).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/reliability/checked_run.hpp"

namespace {

constexpr std::size_t mostFrames = 12;       // frames: a world in piles costs about a second a frame in C under ASan
constexpr float longestElapsed = 2.0f;       // s: the longest frame the program is promised
constexpr std::size_t shrinkRunBudget = 40;  // runs spent on making a failing script short

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // A configuration's letter picks it, so that a seed file reads as its configuration's name.
  const std::optional<BuildConfiguration> named =
      configurationNamed(std::string_view(reinterpret_cast<const char*>(data), 1));
  const BuildConfiguration configuration = named ? *named : allConfigurations[data[0] % allConfigurations.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  // Bounded as it is read: a valid script may name a frame far beyond what memory holds.
  const std::optional<reliability::Script> script = reliability::scriptFromText(text, "fuzz", error, mostFrames);
  if (!script) return 0;
  for (const reliability::ScriptFrame& frame : *script) {
    if (!(frame.elapsed <= longestElapsed)) return 0;
  }

  const reliability::RunOutcome outcome = reliability::runChecked(configuration, *script);
  if (!outcome.violation) return 0;
  const reliability::Script shrunk = reliability::shrinkScript(configuration, *script, shrinkRunBudget);
  std::fprintf(stderr, "configuration %c: %s\nshrunk script:\n%s", configuration.name, outcome.violation->c_str(),
               reliability::scriptText(shrunk).c_str());
  std::abort();
}
