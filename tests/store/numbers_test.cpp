/*
 * Checks the conversions between numbers and their stored text: rounding to a number of decimals,
 * writing a double with at most fifteen significant digits, and reading doubles and 32-bit
 * integers. Most cases stand in tables that feed parameterised tests, with separate tables for
 * texts that must be refused; for those MessageOf turns the thrown Error into a string. The caller
 * passes the decimal separator, and a text that uses the other mark is refused. Results are
 * compared exactly, with no tolerance.
 */
#include "store/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "store/error.h"

namespace mirtal {
namespace {

std::string MessageOf(auto&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  // Differs from the expected messages, so a call that wrongly succeeds fails its comparison.
  return "(no error)";
}

struct RoundCase {
  // Ten to the power of the decimals kept: 1000 for three, 10000 for four.
  int scale;
  double value;
  double expected;
};

class RoundScaledTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundScaledTest, RoundsTheFractionHalvesAwayFromZero) {
  const auto& c = GetParam();
  EXPECT_EQ(RoundScaled(c.scale, c.value), c.expected) << c.value;
}

// 0.0625 times 1000 is exactly 62.5, which goes to 63 and gives 0.063; the negative case mirrors
// it. For 2.9996 the fraction becomes 999.6, rounds to 1000 and carries into the whole part,
// giving 3. The last case is 2^52 + 1, which has no fraction and must come back unchanged,
// although a thousand times it needs more bits than a double has.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundScaledTest,
    testing::Values(RoundCase{1000, 0.0625, 0.063}, RoundCase{1000, -0.0625, -0.063},
                    RoundCase{10000, 0.03125, 0.0313}, RoundCase{1000, 0.0125, 0.013},
                    RoundCase{1000, 1.2345, 1.234},  // held just below the half
                    RoundCase{1000, 2.9996, 3}, RoundCase{1000, 0.0004999, 0},
                    RoundCase{1000, 7, 7}, RoundCase{1000, 0.078873, 0.079},
                    RoundCase{1000, 2.4642, 2.464}, RoundCase{1000, 0.06276, 0.063},
                    RoundCase{10000, 999.99996, 1000}, RoundCase{1000, -2.5, -2.5},
                    RoundCase{1000, 4503599627370497.0, 4503599627370497.0}));

struct TextCase {
  double value;
  const char* text;
};

class NumberTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTest, WritesFifteenSignificantDigitsWithTheSeparator) {
  EXPECT_EQ(NumberText(GetParam().value, ','), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    testing::Values(
        TextCase{1700000, "1700000"}, TextCase{42080.256, "42080,256"}, TextCase{0.0001, "0,0001"},
        TextCase{0.00005, "5E-5"}, TextCase{1e15, "1E15"},
        TextCase{999999999999999.0, "999999999999999"}, TextCase{1.0 / 3, "0,333333333333333"},
        TextCase{-2.5, "-2,5"}, TextCase{0, "0"}, TextCase{-0.0, "0"}, TextCase{0.34225, "0,34225"},
        TextCase{0.07883333333333334, "0,0788333333333333"},
        TextCase{0.032397260273972606, "0,0323972602739726"}, TextCase{1.5e-10, "1,5E-10"},
        TextCase{-1.25e20, "-1,25E20"}, TextCase{123456789012345678.0, "1,23456789012346E17"},
        TextCase{9999999999999999.0, "1E16"}, TextCase{0.1 + 0.2, "0,3"},
        TextCase{5e-324, "4,94065645841247E-324"},
        // exactly on a half of the 15th digit: away from zero
        TextCase{100000000000000.5, "100000000000001"},
        TextCase{-100000000000000.5, "-100000000000001"},
        TextCase{1234567890123445.0, "1,23456789012345E15"},
        TextCase{28708594145305.25, "28708594145305,3"}, TextCase{999999999999999.5, "1E15"}));

TEST(NumberText, UsesTheSeparatorItIsGiven) {
  EXPECT_EQ(NumberText(12.5, '.'), "12.5");
  EXPECT_EQ(NumberText(75.996, ','), "75,996");
}

struct ParseCase {
  const char* text;
  double expected;
};

class TextToNumberTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TextToNumberTest, Accepts) {
  EXPECT_EQ(TextToNumber(GetParam().text, ','), GetParam().expected) << GetParam().text;
}

// Digits may be missing on either side of the separator or on both, so a lone comma is 0. A value
// too small for a double, such as 1e-400, is accepted as 0 and is not an error.
INSTANTIATE_TEST_SUITE_P(Accepted, TextToNumberTest,
                         testing::Values(ParseCase{" 12,5 ", 12.5}, ParseCase{"1,5E3", 1500},
                                         ParseCase{"+7", 7}, ParseCase{",", 0},
                                         ParseCase{",5", 0.5}, ParseCase{"5,", 5},
                                         ParseCase{"-0,185", -0.185}, ParseCase{"2e-3", 0.002},
                                         ParseCase{"1E+2", 100}, ParseCase{"0,079", 0.079},
                                         ParseCase{"1e-400", 0}, ParseCase{"   228,3", 228.3}));

class RejectedTextTest : public testing::TestWithParam<const char*> {};

TEST_P(RejectedTextTest, FailsWithTheTextInTheMessage) {
  const std::string text = GetParam();
  // The message quotes the text as it was given, untrimmed: three blanks appear as three blanks.
  EXPECT_EQ(MessageOf([&] { TextToNumber(text, ','); }),
            "'" + text + "' is not a valid floating point value");
}

// Only the blank is skipped at the ends; a tab is refused. An exponent needs a digit before it and
// after it, so E5, 1e and 1e+ all fail.
INSTANTIATE_TEST_SUITE_P(Rejected, RejectedTextTest,
                         testing::Values("12.5", "1 000", "", "   ", "-", "+", "E5", "1\t", "\t1",
                                         "1,2,3", "1e", "1e+", "abc", "1,5x", "1e99999", "--1",
                                         "0x10", "1,0 0"));

TEST(TextToNumber, ThePointIsTheSeparatorWhenTheSettingSaysSo) {
  EXPECT_EQ(TextToNumber("12.5", '.'), 12.5);
  EXPECT_EQ(MessageOf([] { TextToNumber("12,5", '.'); }),
            "'12,5' is not a valid floating point value");
}

TEST(TextToNumber, BeyondTheDoubleRangeOverflowsWhenStored) {
  // There are two limits. 1E400 fits the extended range, which ends near 1.19E4932, so the text is
  // valid and the fault comes from narrowing to a double. 1E5000 is beyond even the extended range
  // and is refused as text.
  EXPECT_EQ(MessageOf([] { TextToNumber("1E400", ','); }), "Floating point overflow");
  EXPECT_EQ(MessageOf([] { TextToNumber("-2e4000", ','); }), "Floating point overflow");
  EXPECT_EQ(MessageOf([] { TextToNumber("1E5000", ','); }),
            "'1E5000' is not a valid floating point value");
}

TEST(TextToNumber, TooSmallEvenForTheExtendedRangeBecomesZero) {
  const std::string zeros(5000, '0');
  EXPECT_EQ(TextToNumber("0," + zeros + "1", ','), 0);
  EXPECT_EQ(TextToNumber("-0," + zeros + "1", ','), 0);
  EXPECT_EQ(TextToNumber("1" + zeros + "E-10000", ','), 0);
  // The digits and the exponent have to be combined before the range is judged. The digits alone
  // are 1E-5001, below the extended range, but with E4990 the value is 1E-11. In the same way the
  // next text comes to 1E4999, which is too large.
  EXPECT_EQ(TextToNumber("0," + zeros + "1E4990", ','), 1e-11);
  const std::string huge = "0," + zeros + "1E10000";
  EXPECT_EQ(MessageOf([&] { TextToNumber(huge, ','); }),
            "'" + huge + "' is not a valid floating point value");
}

TEST(TextToNumber, AStoredNumberTextReadsBackAsTheNearestDouble) {
  EXPECT_EQ(TextToNumber(NumberText(0.079, ','), ','), 0.079);
  // Fifteen digits do not identify every double: one third comes back as a neighbouring value,
  // whereas 0.079 has few enough digits to return unchanged.
  EXPECT_EQ(TextToNumber(NumberText(1.0 / 3, ','), ','), 0.333333333333333);
}

struct IntCase {
  const char* text;
  std::int32_t expected;
};

class TextToIntegerTest : public testing::TestWithParam<IntCase> {};

TEST_P(TextToIntegerTest, Accepts) {
  EXPECT_EQ(TextToInteger(GetParam().text), GetParam().expected) << GetParam().text;
}

// A dollar sign, x or 0x marks a hexadecimal number in either case, and the sign stands before the
// mark: -$10 is -16.
INSTANTIATE_TEST_SUITE_P(Accepted, TextToIntegerTest,
                         testing::Values(IntCase{"3", 3}, IntCase{"  4", 4}, IntCase{"-2", -2},
                                         IntCase{"+1", 1}, IntCase{"$10", 16}, IntCase{"x1F", 31},
                                         IntCase{"X1f", 31}, IntCase{"0x10", 16},
                                         IntCase{"0XfF", 255}, IntCase{"-$10", -16},
                                         IntCase{"2147483647", 2147483647},
                                         IntCase{"-2147483648", INT32_MIN}, IntCase{"007", 7}));

class RejectedIntegerTest : public testing::TestWithParam<const char*> {};

TEST_P(RejectedIntegerTest, FailsWithTheTextInTheMessage) {
  const std::string text = GetParam();
  EXPECT_EQ(MessageOf([&] { TextToInteger(text); }), "'" + text + "' is not a valid integer value");
}

// Unlike TextToNumber, a blank after the digits is refused, though leading blanks pass. The two
// ten-digit cases lie one beyond each end of the 32-bit range.
INSTANTIATE_TEST_SUITE_P(Rejected, RejectedIntegerTest,
                         testing::Values("3,0", "", " ", "3 ", "-", "$", "0x", "2147483648",
                                         "-2147483649", "1e3", "abc", "$G", "\t3"));

}  // namespace
}  // namespace mirtal
