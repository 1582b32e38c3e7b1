/*
 * Exercises the hazard calculation from the inside out: the КОП of one pollutant, the class and
 * sentence chosen from a total, the running totals, and then whole runs against a temporary store.
 * ReadHazardInputs fills a HazardInputs from the store, and CalculateHazard then works from that
 * object and writes its results back. Both report pollutants through a callback, so the store
 * tests record the calls to check the order and the point where a fault stops the run. Figures are
 * kept unrounded and rounded only as text, which is why many checks look at a number and its text
 * separately.
 */
#include "hazard/hazard_category.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"
#include "support/gtest_extra.h"
#include "support/shipped_reference.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

struct Contribution {
  const char* name;
  double emission;
  double pdk;
  double exponent;
  // The unrounded result, matched exactly and without a tolerance.
  double kop;
  // The same figure to four decimals with a decimal comma and no trailing zeros, so 0.25 gives
  // 0,25 and 4 gives 4.
  const char* text;
};

class ContributionTest : public testing::TestWithParam<Contribution> {};

TEST_P(ContributionTest, KopAndItsText) {
  const Contribution& c = GetParam();
  const double kop = PollutantKop(c.emission, c.pdk, c.exponent);
  // EXPECT_EQ on doubles demands the identical value. A tolerance would hide the tiny differences
  // that decide which way a half of the last digit is rounded.
  EXPECT_EQ(kop, c.kop);
  EXPECT_EQ(ScaledText(kTenThousandths, kop, ','), c.text);
}

// The paired rows reach one ratio twice, from whole numbers (2 / 1) and from fractions without an
// exact binary form (0.3 / 0.15), and both must give exactly 4. The rows with emission equal to
// ПДК must give exactly 1 whatever the exponent, 0 included.
INSTANTIATE_TEST_SUITE_P(
    Hazard, ContributionTest,
    testing::Values(
        Contribution{"TwicePdkSquared", 2, 1, 2, 4, "4"},
        Contribution{"TwicePdkSquaredFromFractions", 0.3, 0.15, 2, 4, "4"},
        Contribution{"HalfPdkSquared", 0.5, 1, 2, 0.25, "0,25"},
        Contribution{"HalfPdkSquaredFromFractions", 0.075, 0.15, 2, 0.25, "0,25"},
        Contribution{"EqualToPdkWithFractionalExponent", 0.15, 0.15, 0.9, 1, "1"},
        Contribution{"EqualToPdkWithExponentTen", 3, 3, 10, 1, "1"},
        Contribution{"EqualToPdkWithExponentZero", 0.04, 0.04, 0, 1, "1"},
        // Below 0,00005 the stored and shown text is 0.
        Contribution{"TinyKop", 0.000001, 0.04, 1, 2.4999999999999998e-05, "0"},
        Contribution{"JustBelowHalfOfTheLastDigit", 0.00004999, 1, 1, 0.00004999, "0"},
        // M / ПДК lies on a half of the last shown digit; the КОП falls just below it
        // only when the logarithm and the exponential are each the nearest extended value.
        Contribution{"OnAHalfOfTheLastDigit", 0.8620676, 0.008, 1, 107.75845, "107,7584"},
        Contribution{"OnAHalfOfTheLastDigitOfPollutant1", 1.2003675, 0.15, 1, 8.00245, "8,0024"},
        // 12,5 / 3 to the power 0,9, worked out to 60 digits: 3,6125168582675...
        Contribution{"FractionalExponent", 12.5, 3, 0.9, 3.612516858267596, "3,6125"}),
    test::RowName());

struct Fault {
  const char* name;
  double emission;
  double pdk;
  double exponent;
  // The text as thrown, without a closing full stop; the window tests expect the same texts in the
  // error box with one added.
  const char* message;
};

class FaultTest : public testing::TestWithParam<Fault> {};

TEST_P(FaultTest, StopsWithTheArithmeticError) {
  const Fault& f = GetParam();
  EXPECT_THROW_MSG(PollutantKop(f.emission, f.pdk, f.exponent), Error, f.message);
}

// A zero emission gets through the division, 0 / 0.15 = 0, and faults in the logarithm, whose pole
// at 0 counts as a division by zero. A negative ratio has no real logarithm, and 0 / 0 has no
// value, so both are invalid operations.
INSTANTIATE_TEST_SUITE_P(
    Hazard, FaultTest,
    testing::Values(Fault{"NoEmission", 0, 0.15, 1, "Floating point division by zero"},
                    Fault{"NoPdk", 1.234, 0, 1, "Floating point division by zero"},
                    Fault{"NeitherEmissionNorPdk", 0, 0, 1, "Invalid floating point operation"},
                    Fault{"NegativeEmission", -1, 0.15, 1, "Invalid floating point operation"},
                    // e^2763 fits the extended range but no double.
                    Fault{"BeyondDouble", 1e300, 1e-300, 2, "Floating point overflow"}),
    test::RowName());

struct ClassCase {
  const char* name;
  double total;
  // Runs against the total: the larger the total, the smaller the class number, from 4 down to 1.
  int hazardClass;
};

class HazardClassTest : public testing::TestWithParam<ClassCase> {};

TEST_P(HazardClassTest, ClassOfTheTotal) {
  EXPECT_EQ(HazardClass(GetParam().total), GetParam().hazardClass);
}

// The bounds are 1000, 10000 and 1000000, and each bound already belongs to the class with the
// smaller number: 999.99 gives 4, 1000 gives 3. The steps are uneven, since class 2 spans from
// 10000 up to 1000000.
INSTANTIATE_TEST_SUITE_P(
    Hazard, HazardClassTest,
    testing::Values(ClassCase{"Zero", 0, 4}, ClassCase{"Below1000", 999.99, 4},
                    ClassCase{"ShownAs1000", 999.99996, 4}, ClassCase{"Exactly1000", 1000, 3},
                    ClassCase{"Above1000", 1000.5, 3}, ClassCase{"Below10000", 9999.99, 3},
                    ClassCase{"Exactly10000", 10000, 2}, ClassCase{"Above10000", 10000.5, 2},
                    ClassCase{"Below1000000", 999999.99, 2},
                    ClassCase{"Exactly1000000", 1000000, 1}, ClassCase{"TwoMillion", 2000000, 1}),
    test::RowName());

// The blanks are part of the expected text. The window tests compare Label1 with the same wording,
// so a change of spacing has to be made in both places.
TEST(HazardSentenceTest, TwoBlanksEitherSideOfTheClass) {
  EXPECT_EQ(HazardSentence(3), "Источник относится к  3  классу опасности");
  EXPECT_EQ(HazardSentence(1), "Источник относится к  1  классу опасности");
}

TEST(HazardTotalsTest, SumsTheUnroundedValues) {
  HazardTotals totals;
  // Eight times 0.00004 is 0.00032, shown as 0,0003. Summing the rounded figures would give 0
  // instead.
  for (int i = 0; i < 8; ++i) totals.Add(0.00004, 0.00004);
  // Each value shows as 0, their sum does not.
  EXPECT_EQ(ScaledText(kTenThousandths, 0.00004, ','), "0");
  EXPECT_EQ(ScaledText(kTenThousandths, totals.Kop(), ','), "0,0003");
  EXPECT_EQ(ScaledText(kTenThousandths, totals.Emission(), ','), "0,0003");
}

TEST(HazardTotalsTest, ClassFromTheUnroundedTotalWhileTheTextIsRounded) {
  HazardTotals totals;
  // The emission comes first and the КОП second; swapped, the total КОП would be 1.
  totals.Add(1, 999.99996);
  EXPECT_EQ(ScaledText(kTenThousandths, totals.Kop(), ','), "1000");
  EXPECT_EQ(HazardClass(totals.Kop()), 4);
}

// A store with the shipped reference data and eight annual emissions; the КОП
// values are (M / ПДК)^a worked out to 60 digits.
class HazardStoreTest : public testing::Test {
 protected:
  // Entries are texts with a decimal comma, as the program stores them. The first element belongs
  // to pollutant 1.
  void SetUp() override {
    folder_.Put(kNameSection, test::kShippedNames);
    folder_.Put(kPdkSection, test::kShippedPdk);
    folder_.Put(kExponentSection, test::kShippedExponents);
    folder_.Put(kAnnualSection, std::vector<std::string>{"1,234", "12,5", "0,456", "0,021", "3,7",
                                                         "0,85", "0,000001", "2,345"});
  }

  // The pollutants handed to `show`, in the order they came.
  std::vector<int> shown_;
  // gtest builds a new fixture object for each test, so entries changed by one test do not reach
  // the next.
  test::TemporaryStore folder_;
};

TEST_F(HazardStoreTest, ReadsTheRowsPollutantByPollutant) {
  HazardInputs inputs;
  std::vector<HazardRow> rows;
  ReadHazardInputs(folder_.Store(), ',', inputs, [&](int i, const HazardRow& row) {
    shown_.push_back(i);
    rows.push_back(row);
  });
  EXPECT_EQ(shown_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The vector counts from 0 and the inputs count from 1: rows[1] and inputs.pdk[2] both belong to
  // pollutant 2.
  EXPECT_EQ(rows[1].name, "оксид углерода");
  EXPECT_EQ(rows[1].pdk, "3");
  EXPECT_EQ(rows[1].exponent, "0,9");
  EXPECT_EQ(rows[6].emission, "0");  // 0,000001 to 1/10000
  EXPECT_EQ(inputs.pdk[2], 3.0);
  // The row's text is already 0 here, but the number kept for the calculation is the full one.
  EXPECT_EQ(inputs.emission[7], 0.000001);
  EXPECT_EQ(inputs.exponent[8], 0.9);
}

// "PDK", "God" and "a" are read and converted in turn: what came before the bad
// entry is kept, what comes after keeps the earlier figures.
TEST_F(HazardStoreTest, ABadEntryStopsAtItsPollutant) {
  folder_.Store().Write("God", "3", "x");
  HazardInputs inputs;
  // 99 occurs nowhere in the store, so a field that still holds it was never assigned.
  inputs.pdk[3] = inputs.emission[3] = inputs.exponent[3] = 99;
  EXPECT_THROW_MSG(ReadHazardInputs(folder_.Store(), ',', inputs,
                                    [&](int i, const HazardRow&) { shown_.push_back(i); }),
                   Error, "'x' is not a valid floating point value");
  // The callback runs only once all three figures of a pollutant are converted, so pollutant 3 is
  // not reported although its ПДК was read.
  EXPECT_EQ(shown_, (std::vector<int>{1, 2}));
  EXPECT_EQ(inputs.pdk[3], 0.06);
  EXPECT_EQ(inputs.emission[3], 99);
  EXPECT_EQ(inputs.exponent[3], 99);
}

TEST_F(HazardStoreTest, CalculationWritesKopInPollutantOrder) {
  HazardInputs inputs;
  ReadHazardInputs(folder_.Store(), ',', inputs, [](int, const HazardRow&) {});
  PollutantValues kop;
  std::vector<std::string> texts;
  IniFile store = folder_.Store();
  const HazardTotals totals =
      CalculateHazard(store, inputs, ',', kop, [&](int i, const std::string& t) {
        shown_.push_back(i);
        texts.push_back(t);
      });
  // For example 1,234 / 0,15 = 8,22666..., shown as 8,2267, and 0,456 / 0,06 = 7,6.
  const std::vector<std::string> expected = {"8,2267", "3,6125", "7,6", "0,525",
                                             "37",     "8,5",    "0",   "1,495"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(shown_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The section has to close the file, with entries 1 to 8 in order and CRLF line ends; ends_with
  // fails on anything written after it.
  std::string section = "[kop]\r\n";
  for (int i = 1; i <= 8; ++i) section += std::to_string(i) + "=" + expected[i - 1] + "\r\n";
  EXPECT_TRUE(folder_.Bytes().ends_with(section)) << folder_.Bytes();
  EXPECT_EQ(kop[7], 2.4999999999999998e-05);  // kept unrounded
  // The exact sum is 21.106001, the last digit coming from pollutant 7, whose own text is 0.
  EXPECT_EQ(ScaledText(kTenThousandths, totals.Emission(), ','), "21,106");
  EXPECT_EQ(ScaledText(kTenThousandths, totals.Kop(), ','), "66,9592");
}

TEST_F(HazardStoreTest, AFaultStopsTheCalculationAtItsPollutant) {
  HazardInputs inputs;
  ReadHazardInputs(folder_.Store(), ',', inputs, [](int, const HazardRow&) {});
  // Changed in memory after a good reading, while the store still holds 0,456: the calculation
  // must take its figures from the inputs.
  inputs.emission[3] = 0;
  PollutantValues kop;
  IniFile store = folder_.Store();
  EXPECT_THROW_MSG(CalculateHazard(store, inputs, ',', kop,
                                   [&](int i, const std::string&) { shown_.push_back(i); }),
                   Error, "Floating point division by zero");
  EXPECT_EQ(shown_, (std::vector<int>{1, 2}));
  // Results written before the fault stay in the store; nothing is rolled back.
  EXPECT_EQ(folder_.Read(kKopSection, 2), "3,6125");
  EXPECT_EQ(folder_.Read(kKopSection, 3), "");
}

// The entry is written before its text is shown: a refused write shows nothing.
TEST_F(HazardStoreTest, ARefusedWriteShowsNothing) {
  HazardInputs inputs;
  ReadHazardInputs(folder_.Store(), ',', inputs, [](int, const HazardRow&) {});
  // Refused only after the reading, so that the inputs are good and the failure comes from the
  // write alone.
  folder_.RefuseWrites();
  PollutantValues kop;
  IniFile store = folder_.Store();
  EXPECT_THROW_MSG(CalculateHazard(store, inputs, ',', kop,
                                   [&](int i, const std::string&) { shown_.push_back(i); }),
                   Error, "Unable to write to " + folder_.Path().string());
  EXPECT_TRUE(shown_.empty());
}

}  // namespace
}  // namespace mirtal
