#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "tools/balls_sim/input_script.hpp"
#include "tools/balls_sim/replay_header.hpp"

namespace {

TEST(ReplayHeader, IsWrittenInItsFixedFormAndReadBack) {
  const ReplayHeader header{'B', 412, 0x0123456789abcdefULL};
  const std::string line = formatReplayHeader(header);
  EXPECT_EQ(line, "# balls replay: configuration B, 412 frames, world hash 0123456789abcdef");
  const ReplayHeaderRead read = readReplayHeader(line);
  ASSERT_TRUE(std::holds_alternative<ReplayHeader>(read));
  EXPECT_EQ(std::get<ReplayHeader>(read), header);
  // The largest count and hash, and a line from a system that ends lines with CR LF.
  const ReplayHeader widest{'D', UINT64_MAX, UINT64_MAX};
  const ReplayHeaderRead crlf = readReplayHeader(formatReplayHeader(widest) + "\r");
  ASSERT_TRUE(std::holds_alternative<ReplayHeader>(crlf));
  EXPECT_EQ(std::get<ReplayHeader>(crlf), widest);
}

TEST(ReplayHeader, OtherCommentsAreNoHeader) {
  for (const char* line :
       {"# a comment", "#balls replay: configuration B, 1 frames, world hash 0123456789abcdef", "", "0 press x"}) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(readReplayHeader(line))) << line;
  }
}

TEST(ReplayHeader, ALineThatStartsAsAHeaderMustBeOne) {
  const char* wrong[] = {
      "# balls replay:",
      "# balls replay: configuration 5, 412 frames, world hash 0123456789abcdef",
      "# balls replay: configuration b, 412 frames, world hash 0123456789abcdef",
      "# balls replay: configuration B, 0412 frames, world hash 0123456789abcdef",
      "# balls replay: configuration B, -1 frames, world hash 0123456789abcdef",
      "# balls replay: configuration B, 18446744073709551616 frames, world hash 0123456789abcdef",
      "# balls replay: configuration B, 412 frame, world hash 0123456789abcdef",
      "# balls replay: configuration B, 412 frames, world hash 0123456789ABCDEF",
      "# balls replay: configuration B, 412 frames, world hash 0123456789abcde",
      "# balls replay: configuration B, 412 frames, world hash 0123456789abcdef0",
      "# balls replay: configuration B, 412 frames, world hash 0123456789abcdef # note",
      "# balls replay: configuration BB, 412 frames, world hash 0123456789abcdef",
  };
  for (const char* line : wrong) {
    const ReplayHeaderRead read = readReplayHeader(line);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << line;
    EXPECT_NE(std::get<std::string>(read).find("configuration B, 412 frames, world hash 0123456789abcdef"),
              std::string::npos)
        << std::get<std::string>(read);
  }
}

TEST(ReplayHeader, OnlyTheFirstLineOfAScriptIsTheHeader) {
  const std::string text =
      "\xEF\xBB\xBF# balls replay: configuration C, 3 frames, world hash 00000000000000ff\n"
      "# balls replay: configuration A, 9 frames, world hash 0000000000000000\n"
      "0 elapsed 0.25\n";
  const ScriptParse parsed = parseScript(text, "r.script");
  ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << std::get<ScriptError>(parsed).describe();
  const InputScript& script = std::get<InputScript>(parsed);
  ASSERT_TRUE(script.header.has_value());
  EXPECT_EQ(*script.header, (ReplayHeader{'C', 3, 0xff}));
  ASSERT_EQ(script.events.size(), 1u);
  // Written out and read again: the same header and events.
  const ScriptParse again = parseScript(formatScript(script), "again");
  ASSERT_TRUE(std::holds_alternative<InputScript>(again));
  EXPECT_EQ(std::get<InputScript>(again).header, script.header);
  EXPECT_EQ(std::get<InputScript>(again).events.size(), 1u);
}

TEST(ReplayHeader, AWrongFirstLineIsRefusedOnLineOne) {
  const ScriptParse parsed = parseScript("# balls replay: configuration B, many frames\n0 press x\n", "r.script");
  ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
  EXPECT_EQ(std::get<ScriptError>(parsed).line, 1);
  EXPECT_NE(std::get<ScriptError>(parsed).describe().find("'r.script':1: a replay's first line reads"),
            std::string::npos);
}

}  // namespace
