#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/error.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

using test::RowName;

struct RoundCase {
  const char* name;
  int scale;
  double value;
  double expected;
};

class RoundScaledTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundScaledTest, RoundsTheFractionHalvesAwayFromZero) {
  const auto& c = GetParam();
  EXPECT_EQ(RoundScaled(c.scale, c.value), c.expected) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Table, RoundScaledTest,
                         testing::Values(RoundCase{"HalfUp", 1000, 0.0625, 0.063},
                                         RoundCase{"NegativeHalfDown", 1000, -0.0625, -0.063},
                                         RoundCase{"TenThousandthsHalfUp", 10000, 0.03125, 0.0313},
                                         RoundCase{"HalfOfAHundredth", 1000, 0.0125, 0.013},
                                         RoundCase{"HeldJustBelowTheHalf", 1000, 1.2345, 1.234},
                                         RoundCase{"CarriesIntoTheWholeNumber", 1000, 2.9996, 3},
                                         RoundCase{"BelowHalfAThousandth", 1000, 0.0004999, 0},
                                         RoundCase{"WholeNumber", 1000, 7, 7},
                                         RoundCase{"SecondTotal", 1000, 0.078873, 0.079},
                                         RoundCase{"AnnualTotal", 1000, 2.4642, 2.464},
                                         RoundCase{"FiveDigitFraction", 1000, 0.06276, 0.063},
                                         RoundCase{"KopTotalShownAs1000", 10000, 999.99996, 1000},
                                         RoundCase{"NegativeWithAHalf", 1000, -2.5, -2.5},
                                         RoundCase{"IntegerPartExactBeyond2To52", 1000,
                                                   4503599627370497.0, 4503599627370497.0}),
                         RowName());

struct TextCase {
  const char* name;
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
        TextCase{"WholeNumber", 1700000, "1700000"}, TextCase{"Fraction", 42080.256, "42080,256"},
        TextCase{"SmallestFixed", 0.0001, "0,0001"},
        TextCase{"BelowFixedIsScientific", 0.00005, "5E-5"},
        TextCase{"TenToTheFifteenthIsScientific", 1e15, "1E15"},
        TextCase{"LargestFixed", 999999999999999.0, "999999999999999"},
        TextCase{"OneThird", 1.0 / 3, "0,333333333333333"}, TextCase{"Negative", -2.5, "-2,5"},
        TextCase{"Zero", 0, "0"}, TextCase{"NegativeZero", -0.0, "0"},
        TextCase{"TrailingDigitsKept", 0.34225, "0,34225"},
        TextCase{"SixteenthDigitRoundedAway", 0.07883333333333334, "0,0788333333333333"},
        TextCase{"LeadingZerosNotCounted", 0.032397260273972606, "0,0323972602739726"},
        TextCase{"SmallScientific", 1.5e-10, "1,5E-10"},
        TextCase{"NegativeScientific", -1.25e20, "-1,25E20"},
        TextCase{"ScientificToFifteenDigits", 123456789012345678.0, "1,23456789012346E17"},
        TextCase{"RoundsUpToAPowerOfTen", 9999999999999999.0, "1E16"},
        TextCase{"TenthPlusTwoTenths", 0.1 + 0.2, "0,3"},
        TextCase{"SmallestSubnormal", 5e-324, "4,94065645841247E-324"},
        // exactly on a half of the 15th digit: away from zero
        TextCase{"HalfOfTheLastDigit", 100000000000000.5, "100000000000001"},
        TextCase{"NegativeHalfOfTheLastDigit", -100000000000000.5, "-100000000000001"},
        TextCase{"HalfOfTheLastScientificDigit", 1234567890123445.0, "1,23456789012345E15"},
        TextCase{"HalfOfTheLastFractionDigit", 28708594145305.25, "28708594145305,3"},
        TextCase{"HalfCarriesIntoScientific", 999999999999999.5, "1E15"}),
    RowName());

TEST(NumberText, UsesTheSeparatorItIsGiven) {
  EXPECT_EQ(NumberText(12.5, '.'), "12.5");
  EXPECT_EQ(NumberText(75.996, ','), "75,996");
}

struct ParseCase {
  const char* name;
  const char* text;
  double expected;
};

class TextToNumberTest : public testing::TestWithParam<ParseCase> {};

TEST_P(TextToNumberTest, Accepts) {
  EXPECT_EQ(TextToNumber(GetParam().text, ','), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, TextToNumberTest,
    testing::Values(ParseCase{"BlanksAround", " 12,5 ", 12.5}, ParseCase{"Exponent", "1,5E3", 1500},
                    ParseCase{"PlusSign", "+7", 7}, ParseCase{"LoneSeparator", ",", 0},
                    ParseCase{"NoWholeDigits", ",5", 0.5}, ParseCase{"NoFractionDigits", "5,", 5},
                    ParseCase{"Negative", "-0,185", -0.185},
                    ParseCase{"SmallLetterNegativeExponent", "2e-3", 0.002},
                    ParseCase{"SignedExponent", "1E+2", 100},
                    ParseCase{"StoredText", "0,079", 0.079},
                    ParseCase{"BelowTheDoubleRangeIsZero", "1e-400", 0},
                    ParseCase{"LeadingBlanks", "   228,3", 228.3}),
    RowName());

struct RejectedCase {
  const char* name;
  const char* text;
};

class RejectedTextTest : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedTextTest, FailsWithTheTextInTheMessage) {
  const std::string text = GetParam().text;
  EXPECT_THROW_MSG(TextToNumber(text, ','), Error,
                   "'" + text + "' is not a valid floating point value");
}

INSTANTIATE_TEST_SUITE_P(
    Rejected, RejectedTextTest,
    testing::Values(RejectedCase{"Point", "12.5"}, RejectedCase{"BlankInside", "1 000"},
                    RejectedCase{"Empty", ""}, RejectedCase{"BlanksOnly", "   "},
                    RejectedCase{"LoneMinus", "-"}, RejectedCase{"LonePlus", "+"},
                    RejectedCase{"ExponentWithoutMantissa", "E5"},
                    RejectedCase{"TrailingTab", "1\t"}, RejectedCase{"LeadingTab", "\t1"},
                    RejectedCase{"TwoSeparators", "1,2,3"},
                    RejectedCase{"ExponentWithoutDigits", "1e"},
                    RejectedCase{"SignedExponentWithoutDigits", "1e+"},
                    RejectedCase{"Letters", "abc"}, RejectedCase{"TrailingLetter", "1,5x"},
                    RejectedCase{"BeyondTheExtendedRange", "1e99999"},
                    RejectedCase{"TwoSigns", "--1"}, RejectedCase{"Hexadecimal", "0x10"},
                    RejectedCase{"BlankInTheFraction", "1,0 0"}),
    RowName());

TEST(TextToNumber, ThePointIsTheSeparatorWhenTheSettingSaysSo) {
  EXPECT_EQ(TextToNumber("12.5", '.'), 12.5);
  EXPECT_THROW_MSG(TextToNumber("12,5", '.'), Error, "'12,5' is not a valid floating point value");
}

TEST(TextToNumber, BeyondTheDoubleRangeOverflowsWhenStored) {
  EXPECT_THROW_MSG(TextToNumber("1E400", ','), Error, "Floating point overflow");
  EXPECT_THROW_MSG(TextToNumber("-2e4000", ','), Error, "Floating point overflow");
  EXPECT_THROW_MSG(TextToNumber("1E5000", ','), Error,
                   "'1E5000' is not a valid floating point value");
}

TEST(TextToNumber, TooSmallEvenForTheExtendedRangeBecomesZero) {
  const std::string zeros(5000, '0');
  EXPECT_EQ(TextToNumber("0," + zeros + "1", ','), 0);
  EXPECT_EQ(TextToNumber("-0," + zeros + "1", ','), 0);
  EXPECT_EQ(TextToNumber("1" + zeros + "E-10000", ','), 0);
  EXPECT_EQ(TextToNumber("0," + zeros + "1E4990", ','), 1e-11);
  const std::string huge = "0," + zeros + "1E10000";
  EXPECT_THROW_MSG(TextToNumber(huge, ','), Error,
                   "'" + huge + "' is not a valid floating point value");
}

TEST(TextToNumber, AStoredNumberTextReadsBackAsTheNearestDouble) {
  EXPECT_EQ(TextToNumber(NumberText(0.079, ','), ','), 0.079);
  EXPECT_EQ(TextToNumber(NumberText(1.0 / 3, ','), ','), 0.333333333333333);
}

struct IntCase {
  const char* name;
  const char* text;
  std::int32_t expected;
};

class TextToIntegerTest : public testing::TestWithParam<IntCase> {};

TEST_P(TextToIntegerTest, Accepts) {
  EXPECT_EQ(TextToInteger(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, TextToIntegerTest,
    testing::Values(
        IntCase{"Digit", "3", 3}, IntCase{"LeadingBlanks", "  4", 4}, IntCase{"Negative", "-2", -2},
        IntCase{"PlusSign", "+1", 1}, IntCase{"DollarHexadecimal", "$10", 16},
        IntCase{"XHexadecimal", "x1F", 31}, IntCase{"CapitalXHexadecimal", "X1f", 31},
        IntCase{"ZeroXHexadecimal", "0x10", 16}, IntCase{"ZeroCapitalXHexadecimal", "0XfF", 255},
        IntCase{"NegativeHexadecimal", "-$10", -16}, IntCase{"Largest", "2147483647", 2147483647},
        IntCase{"Smallest", "-2147483648", INT32_MIN}, IntCase{"LeadingZeros", "007", 7}),
    RowName());

class RejectedIntegerTest : public testing::TestWithParam<RejectedCase> {};

TEST_P(RejectedIntegerTest, FailsWithTheTextInTheMessage) {
  const std::string text = GetParam().text;
  EXPECT_THROW_MSG(TextToInteger(text), Error, "'" + text + "' is not a valid integer value");
}

INSTANTIATE_TEST_SUITE_P(
    Rejected, RejectedIntegerTest,
    testing::Values(RejectedCase{"Fraction", "3,0"}, RejectedCase{"Empty", ""},
                    RejectedCase{"Blank", " "}, RejectedCase{"TrailingBlank", "3 "},
                    RejectedCase{"LoneMinus", "-"}, RejectedCase{"LoneDollar", "$"},
                    RejectedCase{"PrefixWithoutDigits", "0x"},
                    RejectedCase{"AboveTheRange", "2147483648"},
                    RejectedCase{"BelowTheRange", "-2147483649"}, RejectedCase{"Exponent", "1e3"},
                    RejectedCase{"Letters", "abc"}, RejectedCase{"NoHexadecimalDigit", "$G"},
                    RejectedCase{"LeadingTab", "\t3"}),
    RowName());

}  // namespace
}  // namespace mirtal
