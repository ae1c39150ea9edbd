#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// The fuzzer's own entry point, on inputs that once ended a campaign instead of being played: each
// must be played (or skipped) and return, as any other input is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

int play(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(FuzzInput, AValidScriptThatNamesAHugeFrameIsPlayedUpToTheFuzzersBound) {
  // The first byte picks configuration A. The frames up to the named one would not fit in memory.
  for (const std::string script : {"100000000000 move 0 0\n", "0 move 5 5\n18446744073709551615 press x\n",
                                   "0 elapsed 0.5\n4000000000 release x\n"}) {
    SCOPED_TRACE(script);
    EXPECT_EQ(play("A" + script), 0);
  }
}

}  // namespace
