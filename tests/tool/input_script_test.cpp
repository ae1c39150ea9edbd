#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <variant>

#include "sim/bit_pieces.hpp"
#include "tools/balls_sim/input_script.hpp"

namespace {

// A refused script is recorded as a failure and becomes an empty script, so std::get below cannot
// throw. The test goes on after that, which is why callers assert the number of events before they
// index them.
InputScript parsed(const ScriptParse& result) {
  if (const auto* error = std::get_if<ScriptError>(&result)) {
    ADD_FAILURE() << error->describe();
    return {};
  }
  return std::get<InputScript>(result);
}

TEST(ScriptParser, ReadsEveryKindOfEventWithItsLine) {
  const ScriptParse result = parseScript(
      "# a comment line\n"
      "\n"
      "0 move 10 20\n"
      "  3\tpress   left   # trailing comment\n"
      "3 press x\r\n"
      "5 elapsed 0.25\n"
      "7 release left\n"
      "9 move -4 70000\n",
      "s.txt");
  const InputScript script = parsed(result);
  ASSERT_EQ(script.events.size(), 6u);

  EXPECT_EQ(script.events[0].kind, EventKind::move);
  EXPECT_EQ(script.events[0].frame, 0u);
  EXPECT_EQ(script.events[0].x, 10);
  EXPECT_EQ(script.events[0].y, 20);
  EXPECT_EQ(script.events[0].line, 3);

  EXPECT_EQ(script.events[1].kind, EventKind::press);
  EXPECT_EQ(script.events[1].control, Control::pull);
  EXPECT_EQ(script.events[1].frame, 3u);
  EXPECT_EQ(script.events[1].line, 4);

  EXPECT_EQ(script.events[2].control, Control::dropHeavyBall);
  EXPECT_EQ(script.events[3].kind, EventKind::elapsed);
  EXPECT_EQ(script.events[3].elapsed, 0.25f);
  EXPECT_EQ(script.events[4].kind, EventKind::release);
  EXPECT_EQ(script.events[4].line, 7);
  // Out-of-image coordinates are kept; the engine clamps them as it does a real pointer.
  EXPECT_EQ(script.events[5].x, -4);
  EXPECT_EQ(script.events[5].y, 70000);
}

TEST(ScriptParser, AcceptsEmptyTextAndAllControlNames) {
  EXPECT_TRUE(parsed(parseScript("", "empty")).events.empty());
  EXPECT_TRUE(parsed(parseScript("\n  # nothing\n\t\n", "blank")).events.empty());
  // The names stand in the order of the Control enumerators, because the loop turns the position
  // into the control: x is third and must be Control 2. A control added to the enum in between
  // needs its name here too.
  const InputScript script =
      parsed(parseScript("0 press left\n0 press right\n0 press x\n0 press space\n0 press escape\n", "all"));
  ASSERT_EQ(script.events.size(), 5u);
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    EXPECT_EQ(script.events[i].control, static_cast<Control>(i));
    // Goes from control to name and back, so the binding table and the lookup must agree.
    EXPECT_EQ(controlNamed(bindingOf(static_cast<Control>(i)).name), static_cast<Control>(i));
  }
}

TEST(ScriptParser, ElapsedIsReadAsTheNearestFloat) {
  // 1/60 written with 9 digits must come back as exactly the float 1.0f / 60.0f.
  const InputScript script =
      parsed(parseScript("0 elapsed 0.0166666675\n1 elapsed 1e-3\n2 elapsed 0\n3 elapsed -0\n4 elapsed -0e5\n", "e"));
  ASSERT_EQ(script.events.size(), 5u);
  EXPECT_EQ(script.events[0].elapsed, 1.0f / 60.0f);
  EXPECT_EQ(script.events[1].elapsed, 0.001f);
  // Every spelling of zero is the one zero, with its sign bit clear, as --elapsed reads it.
  for (std::size_t at = 2; at < 5; ++at) {
    EXPECT_EQ(script.events[at].elapsed, 0.0f) << at;
    EXPECT_FALSE(std::signbit(script.events[at].elapsed)) << at;
  }
}

// One script that must be refused. The name becomes part of the test's name, so it must be unique
// and hold only letters and digits. The line counts from 1, and messagePart needs to be only a
// piece of the message.
struct Refusal {
  const char* name;
  std::string text;
  std::int64_t line;
  std::string messagePart;
};

class ScriptRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(ScriptRefusal, NamesTheLineAndWhatIsWrong) {
  const Refusal& refusal = GetParam();
  const ScriptParse result = parseScript(refusal.text, "in.script");
  const auto* error = std::get_if<ScriptError>(&result);
  ASSERT_NE(error, nullptr) << "accepted: " << refusal.text;
  EXPECT_EQ(error->line, refusal.line);
  EXPECT_NE(error->message.find(refusal.messagePart), std::string::npos) << error->message;
  EXPECT_LT(error->message.size(), 200u);
  EXPECT_EQ(error->describe(), "'in.script':" + std::to_string(refusal.line) + ": " + error->message);
}

// Some rows sit right at a limit: 5.00000048 is the next float above 5, and the round trip test
// below accepts 5 itself. The row with control bytes gives its length, 18, because the text holds
// a zero byte that would otherwise end the string early. In the rows about one frame, left and
// right may not change twice in it, while x may. The function at the end names each test after its
// row.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ScriptRefusal,
    testing::Values(
        Refusal{"FrameOnly", "0 move 1 1\n4\n", 2, "expected"},
        Refusal{"FrameNotANumber", "# c\nten press x\n", 2, "'ten' is not a frame number"},
        Refusal{"NegativeFrame", "-1 press x\n", 1, "'-1' is not a frame number"},
        Refusal{"FrameWithSuffix", "3x press x\n", 1, "'3x' is not a frame number"},
        Refusal{"UnknownVerb", "0 jump\n", 1, "unknown event 'jump'"},
        Refusal{"VerbsAreLowerCase", "0 PRESS x\n", 1, "unknown event 'PRESS'"},
        Refusal{"MoveMissingY", "0 move 5\n", 1, "move takes two coordinates"},
        Refusal{"MoveExtraField", "0 move 5 6 7\n", 1, "move takes two coordinates"},
        Refusal{"MoveFractional", "0 move 5.5 6\n", 1, "'5.5' is not a pixel coordinate"},
        Refusal{"MoveBadY", "0 move 5 y\n", 1, "'y' is not a pixel coordinate"},
        Refusal{"MoveBeyondInt32", "0 move 5 9999999999\n", 1, "'9999999999' is not a pixel coordinate"},
        Refusal{"UnknownControl", "0 press middle\n", 1, "unknown control 'middle'"},
        Refusal{"PressWithoutControl", "0 press\n", 1, "press takes one control"},
        Refusal{"ReleaseTwoControls", "0 press x\n1 release x space\n", 2, "release takes one control"},
        Refusal{"ElapsedNotANumber", "0 elapsed soon\n", 1, "'soon' is not a time"},
        Refusal{"ElapsedNegative", "0 elapsed -0.5\n", 1, "'-0.5' is not a time"},
        Refusal{"ElapsedInfinite", "0 elapsed inf\n", 1, "'inf' is not a time"},
        Refusal{"ElapsedNaN", "0 elapsed nan\n", 1, "'nan' is not a time"},
        Refusal{"ElapsedMissing", "0 elapsed\n", 1, "elapsed takes one time"},
        Refusal{"ElapsedAboveTheBound", "0 elapsed 5.00000048\n", 1,
                "'5.00000048' is longer than the longest elapsed time, 5 seconds"},
        Refusal{"ElapsedThatOverflowsTheRun", "1 elapsed 3.4028235e38\n", 1, "is longer than the longest elapsed"},
        // Whatever a field holds is quoted with escapes and cut, never echoed raw.
        Refusal{"ControlBytesAreEscaped", std::string("0 move \x1b[2J\0\x7f\xff' 1\n", 18), 1,
                "'\\x1b[2J\\0\\x7f\\xff\\'' is not a pixel coordinate"},
        Refusal{"ALongFieldIsCut", "0 press " + std::string(1 << 20, 'k') + "\n", 1,
                "unknown control '" + std::string(64, 'k') + "'... (left"},
        Refusal{"FrameGoesBackwards", "5 press x\n\n# gap\n4 move 1 1\n", 4, "frame 4 goes backwards"},
        Refusal{"PressOfAControlAlreadyDown", "0 press left\n8 press left\n", 2, "already down (pressed on line 1)"},
        Refusal{"PressTwiceInOneFrame", "2 press space\n2 press space\n", 2, "already down"},
        Refusal{"ReleaseOfAControlThatIsUp", "0 release right\n", 1, "release of 'right', which is not down"},
        Refusal{"ReleaseAfterRelease", "0 press x\n1 release x\n2 release x\n", 3, "which is not down"},
        Refusal{"PressAndReleaseInOneFrame", "0 move 1 1\n3 press left\n3 release left\n", 3, "same frame 3"},
        Refusal{"ReleaseAndPressInOneFrame", "1 press right\n4 release right\n4 press right\n", 3, "same frame 4"},
        Refusal{"TapOfAKeyStillRefusesADoublePress", "2 press x\n2 release x\n2 release x\n", 3, "which is not down"},
        Refusal{"FirstErrorWins", "0 press x\nbad\n0 release y\n", 2, "expected"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// The values sit at the edges of their types: the smallest positive float (1e-45 rounds to it),
// the floats 5 and the one just below, both ends of a 32-bit coordinate, and 2^64 - 1 as a frame.
// A formatter that drops digits or narrows a number changes at least one of them.
TEST(ScriptText, ReadsBackToTheSameEvents) {
  const InputScript script = parsed(
      parseScript("0 move -3 7\n0 press left\n0 elapsed 0.0166666675\n2 press escape\n2 release left\n"
                  "9 elapsed 5\n9 elapsed 4.99999952\n9 elapsed 1e-45\n12 press right\n12 move 2147483647 -2147483648\n"
                  "13 release right\n13 press space\n13 press x\n18446744073709551615 release x\n",
                  "original"));
  const std::string text = formatScript(script);
  const InputScript back = parsed(parseScript(text, "formatted"));
  ASSERT_EQ(back.events.size(), script.events.size()) << text;
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    const ScriptEvent& a = script.events[i];
    const ScriptEvent& b = back.events[i];
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.line, b.line);  // one event a line in both
    // Only the fields that belong to the event's kind are compared.
    if (a.kind == EventKind::move) {
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.y, b.y);
    } else if (a.kind == EventKind::elapsed) {
      // Comparing bits is stricter than ==, which would take 0 and -0 for the same time.
      EXPECT_EQ(bitCast<std::uint32_t>(a.elapsed), bitCast<std::uint32_t>(b.elapsed));
    } else {
      EXPECT_EQ(a.control, b.control);
    }
  }
}

TEST(ScriptParser, KeysMayGoDownAndUpInOneFrame) {
  // A tap shorter than a frame, which the engine reports in that frame; the mouse buttons are
  // refused above.
  for (const char* text :
       {"3 press x\n3 release x\n", "0 press escape\n0 release escape\n",
        "1 press space\n1 release space\n1 press space\n1 release space\n", "1 press x\n5 release x\n5 press x\n"}) {
    // Does not go through parsed(), so that the failure can also show which of the texts was
    // refused.
    const ScriptParse result = parseScript(text, "taps");
    const auto* error = std::get_if<ScriptError>(&result);
    EXPECT_EQ(error, nullptr) << text << (error != nullptr ? error->describe() : "");
  }
}

TEST(ScriptParser, SkipsAByteOrderMarkAtTheStart) {
  // The text is split after the mark because a hex escape takes all hex digits that follow:
  // joined, the 0 of the frame would become part of \xBF.
  const InputScript script =
      parsed(parseScript("\xEF\xBB\xBF"
                         "0 press x\n1 release x\n",
                         "bom"));
  ASSERT_EQ(script.events.size(), 2u);
  EXPECT_EQ(script.events[0].frame, 0u);
  EXPECT_EQ(script.events[0].line, 1);
  // Only at the start: anywhere else the same bytes are no frame number.
  const ScriptParse inside = parseScript(
      "0 press x\n\xEF\xBB\xBF"
      "1 release x\n",
      "bom");
  const auto* error = std::get_if<ScriptError>(&inside);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->line, 2);
}

// The limit of one change a frame holds for each mouse button by itself: left goes up and right
// goes down in frame 4, and both are accepted.
TEST(ScriptParser, DifferentControlsMayChangeInOneFrame) {
  const InputScript script = parsed(parseScript("0 press left\n4 release left\n4 press right\n4 press x\n", "ok"));
  EXPECT_EQ(script.events.size(), 4u);
}

}  // namespace
