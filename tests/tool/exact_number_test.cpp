/*
 * Holds exactFloatByStrtof to the behaviour of std::from_chars. The first test runs both readers
 * over a table of texts and demands the same verdict and the same value, so the library supplies
 * the expected results. The second pins a few results as literals, so that those do not depend on
 * the library's reader.
 */
#include "tools/balls_sim/exact_number.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "sim/bit_pieces.hpp"

namespace {

// Gives the reference answer. from_chars stops at the first character it cannot use, so "12x"
// yields 12 with the end short of the field; the end check turns that into a refusal.
std::optional<float> byFromChars(std::string_view field) {
  float value = 0.0f;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc{} || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// The reader the browser build uses for floats against the library's from_chars, over texts that
// round, fall below or above the float range, or are no number at all.
TEST(ExactFloatByStrtof, ReadsWhatFromCharsReadsWithTheSameBits) {
  // 3.4028235e38 rounds to the largest float, while 3.4028236e38 lies past the point where
  // rounding overflows. 7e-46 is just under half the smallest subnormal.
  const std::string_view fields[] = {"0",
                                     "-0",
                                     "1",
                                     "0.1",
                                     "-2.5",
                                     "0.016666668",
                                     "0.0333333333333333333",
                                     "16777217",
                                     "16777219",
                                     "3.4028235e38",
                                     "3.4028236e38",
                                     "1e39",
                                     "-1e39",
                                     "1.17549435e-38",
                                     "1e-45",
                                     "7e-46",
                                     "1e-50",
                                     "inf",
                                     "-inf",
                                     "infinity",
                                     "nan",
                                     "-nan",
                                     "1e",
                                     "1e+",
                                     ".5",
                                     "5.",
                                     "",
                                     "-",
                                     "+1",
                                     " 1",
                                     "1 ",
                                     "\t1",
                                     "0x10",
                                     "-0x1p3",
                                     "1,5",
                                     "12x"};
  for (const std::string_view field : fields) {
    const std::optional<float> expected = byFromChars(field);
    const std::optional<float> read = exactFloatByStrtof(field);
    ASSERT_EQ(read.has_value(), expected.has_value()) << '"' << field << '"';
    // Both refused, so there is no value to compare.
    if (!expected) continue;
    // NaN never equals itself, and its sign and payload bits are not compared.
    if (std::isnan(*expected)) {
      EXPECT_TRUE(std::isnan(*read)) << field;
    } else {
      // Comparing bits tells -0 from 0, which == would treat as equal.
      EXPECT_EQ(bitCast<std::uint32_t>(*read), bitCast<std::uint32_t>(*expected)) << field;
    }
  }
}

// The cases the table above rests on, written out: rounding to even, a subnormal, and refusals.
TEST(ExactFloatByStrtof, RoundsToNearestAndRefusesWhatIsNoNumber) {
  // Floats are 2 apart here, so 16777217 lies midway between 16777216 and 16777218 and goes to the
  // one with the even significand.
  EXPECT_EQ(exactFloatByStrtof("16777217"), 16777216.0f);
  EXPECT_EQ(exactFloatByStrtof("16777219"), 16777220.0f);
  // The smallest subnormal, about 1.4e-45, has the bit pattern 1.
  EXPECT_EQ(bitCast<std::uint32_t>(*exactFloatByStrtof("1e-45")), 1u);
  EXPECT_EQ(exactFloatByStrtof("1e39"), std::nullopt);
  // strtof by itself accepts hexadecimal, a leading plus and leading space, so these three
  // refusals need checks of their own.
  EXPECT_EQ(exactFloatByStrtof("0x10"), std::nullopt);
  EXPECT_EQ(exactFloatByStrtof("+1"), std::nullopt);
  EXPECT_EQ(exactFloatByStrtof(" 1"), std::nullopt);
}

}  // namespace
