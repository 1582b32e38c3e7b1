/*
 * Checks the risk calculation first as a plain function and then over a store. Tables of cases
 * feed HealthRisk and compare its class factors, its rounded and unrounded risk, and its error
 * messages. The store tests fill a temporary ini file with eight pollutants, run CalculateRisks
 * and look at three results together: the values kept, the rows passed to the callback and the
 * entries written. The failure cases pin the order of these steps, since a stop part way must
 * leave earlier pollutants finished and later ones untouched.
 */
#include "risk/health_risk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/numbers.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

// The expected figures are texts with a decimal comma, so number formatting is tested along with
// the calculation.
struct RiskCase {
  const char* name;
  int hazardClass;
  double C;
  double pdk;
  const char* K;
  const char* b;
  const char* grid;   // to 1/10000
  const char* store;  // to 1/1000
};

class HealthRiskTest : public testing::TestWithParam<RiskCase> {};

// Both roundings start from the unrounded risk. For 0.37547 the grid gets 0,3755 and the store
// 0,375; rounding the grid figure again would give 0,376.
TEST_P(HealthRiskTest, GivesTheClassFactorsAndTheRoundedRisks) {
  const RiskCase& c = GetParam();
  const PollutantRisk r = HealthRisk(c.hazardClass, c.C, c.pdk);
  EXPECT_EQ(NumberText(r.K, ','), c.K);
  EXPECT_EQ(NumberText(r.b, ','), c.b);
  EXPECT_EQ(NumberText(RoundScaled(10000, r.R), ','), c.grid);
  EXPECT_EQ(NumberText(RoundScaled(1000, r.R), ','), c.store);
}

// At twice the ПДК class 4 gives 0.99982, which is 0,9998 to four places but already 1 to three.
// At a hundred times the ПДК each class reaches 1 in both.
INSTANTIATE_TEST_SUITE_P(
    Table, HealthRiskTest,
    testing::Values(RiskCase{"Class1AtPdk", 1, 0.15, 0.15, "7,5", "2,4", "0,0924", "0,092"},
                    RiskCase{"Class2AtHalfPdk", 2, 1.5, 3, "6", "1,31", "0,3755", "0,375"},
                    RiskCase{"Class3AtPdk", 3, 0.06, 0.06, "4,5", "1", "0,9336", "0,934"},
                    RiskCase{"Class4AtTwicePdk", 4, 3, 1.5, "3", "0,86", "0,9998", "1"},
                    RiskCase{"Class1AtHundredPdk", 1, 15, 0.15, "7,5", "2,4", "1", "1"},
                    RiskCase{"Class2AtHundredPdk", 2, 300, 3, "6", "1,31", "1", "1"},
                    RiskCase{"Class3AtHundredPdk", 3, 6, 0.06, "4,5", "1", "1", "1"},
                    RiskCase{"Class4AtHundredPdk", 4, 150, 1.5, "3", "0,86", "1", "1"}),
    test::RowName());

// Reference values worked out to 300 bits from the same doubles, the class factors
// among them (1.31 is the double nearest to it, not 1.31 itself). Exact: the last
// bits are what the diagram receives.
struct ExactCase {
  const char* name;
  int hazardClass;
  double C;
  double pdk;
  double R;
};

class HealthRiskExactTest : public testing::TestWithParam<ExactCase> {};

// EXPECT_EQ allows no tolerance, unlike EXPECT_DOUBLE_EQ. Even a reordering of the arithmetic in
// HealthRisk that changes only the last bit fails here.
TEST_P(HealthRiskExactTest, KeepsTheRiskUnroundedToTheLastBits) {
  const ExactCase& c = GetParam();
  EXPECT_EQ(HealthRisk(c.hazardClass, c.C, c.pdk).R, c.R);
}

// The inputs are those of the first four rows of the rounded table, so both tables must be changed
// together.
INSTANTIATE_TEST_SUITE_P(
    Table, HealthRiskExactTest,
    testing::Values(ExactCase{"Class1AtPdk", 1, 0.15, 0.15, 0.09236490323937763},
                    ExactCase{"Class2AtHalfPdk", 2, 1.5, 3, 0.3754735293760284},
                    ExactCase{"Class3AtPdk", 3, 0.06, 0.06, 0.9336070099779459},
                    ExactCase{"Class4AtTwicePdk", 4, 3, 1.5, 0.9998180394943688}),
    test::RowName());

struct FaultCase {
  const char* name;
  int hazardClass;
  double C;
  double pdk;
  const char* message;
};

class HealthRiskFaultTest : public testing::TestWithParam<FaultCase> {};

// Where two things are wrong at once, the message shows which fault is met first.
TEST_P(HealthRiskFaultTest, StopsAtTheFirstFault) {
  const FaultCase& c = GetParam();
  EXPECT_THROW_MSG(HealthRisk(c.hazardClass, c.C, c.pdk), Error, c.message);
}

// The two messages keep apart a nonzero number divided by zero and an undefined operation. With C
// 0.1 and ПДК 0 the ratio is a division by zero; with both 0 it is 0/0 and invalid. Classes
// outside 1 to 4 end in an error too, not in default factors.
INSTANTIATE_TEST_SUITE_P(
    Table, HealthRiskFaultTest,
    testing::Values(
        FaultCase{"Class0", 0, 0.1, 0.1, "Floating point division by zero"},
        FaultCase{"Class5", 5, 0.1, 0.1, "Floating point division by zero"},
        FaultCase{"ClassMinus1", -1, 0.1, 0.1, "Floating point division by zero"},
        FaultCase{"Class0WithZeroConcentration", 0, 0, 0.1, "Invalid floating point operation"},
        FaultCase{"ZeroConcentration", 3, 0, 0.1, "Floating point division by zero"},
        FaultCase{"ZeroPdk", 2, 0.1, 0, "Floating point division by zero"},
        FaultCase{"ZeroConcentrationAndPdk", 1, 0, 0, "Invalid floating point operation"},
        FaultCase{"NegativeRatio", 4, -0.1, 0.1, "Invalid floating point operation"}),
    test::RowName());

// One pollutant per class at the figures of the table above, then each class at
// 100 * ПДК.
class RiskStoreTest : public testing::Test {
 protected:
  // Each list fills entries 1 to 8 of its section, so the same position in the four lists
  // describes one pollutant.
  void SetUp() override {
    folder_.Put(kNameSection, std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"});
    folder_.Put(kClassSection, std::vector<std::string>{"1", "2", "3", "4", "1", "2", "3", "4"});
    folder_.Put(kPdkSection,
                std::vector<std::string>{"0,15", "3", "0,06", "1,5", "0,1", "0,1", "0,04", "1,5"});
    folder_.Put(kConcentrationSection,
                std::vector<std::string>{"0,15", "1,5", "0,06", "3", "10", "10", "4", "150"});
  }
  // The callback records each row as it is reported. Nothing is cleared between calls, so a second
  // call in the same test appends to the first one's records.
  void Calculate(PollutantValues& values) {
    IniFile store = folder_.Store();
    CalculateRisks(store, ',', values, [this](int i, const RiskRowTexts& row) {
      shown_.push_back(i);
      rows_.push_back(row);
    });
  }

  // These count from 0, so rows_[0] is pollutant 1, while PollutantValues and the shown entries
  // are indexed by the pollutant's number.
  std::vector<int> shown_;
  std::vector<RiskRowTexts> rows_;
  test::TemporaryStore folder_;
};

// A text such as +4 would lose its sign if it were parsed and formatted again, and an empty
// concentration would be refused.
TEST_F(RiskStoreTest, ShowingTakesTheStoredTextsUnconverted) {
  folder_.Store().Write("kp", "2", "+4");
  folder_.Store().Write("kon", "3", "");
  const auto rows = ReadRiskShownEntries(folder_.Store());
  EXPECT_EQ(rows[1].name, "a");
  EXPECT_EQ(rows[1].pdk, "0,15");
  EXPECT_EQ(rows[1].concentration, "0,15");
  EXPECT_EQ(rows[2].hazardClass, "+4");
  EXPECT_EQ(rows[3].concentration, "");
}

TEST_F(RiskStoreTest, CalculationGivesEveryRowAndWritesTheRisksInOrder) {
  PollutantValues values;
  Calculate(values);
  EXPECT_EQ(shown_, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(rows_[0].K, "7,5");
  EXPECT_EQ(rows_[1].b, "1,31");
  EXPECT_EQ(rows_[1].risk, "0,3755");
  EXPECT_EQ(values[3], 0.9336070099779459);  // unrounded to the last bit
  EXPECT_EQ(values[8], 1.0);
  // Checking the end of the file covers the order of the entries as well as their texts.
  EXPECT_TRUE(folder_.Bytes().ends_with(
      "[risk]\r\n1=0,092\r\n2=0,375\r\n3=0,934\r\n4=1\r\n5=1\r\n6=1\r\n7=1\r\n8=1\r\n"));
}

// The class is read before the concentration and that before ПДК; a failure leaves
// the pollutants before it done and the later risks as they were.
TEST_F(RiskStoreTest, AFailureStopsAtItsPollutant) {
  // All three entries of pollutant 5 are spoiled, so the message tells which one is read first.
  folder_.Store().Write("kp", "5", "x");
  folder_.Store().Write("kon", "5", "y");
  folder_.Store().Write("PDK", "5", "z");
  PollutantValues values;
  // None of the results is 0.5, so an entry still holding it was not touched.
  for (int i = 1; i <= 8; ++i) values[i] = 0.5;
  EXPECT_THROW_MSG(Calculate(values), Error, "'x' is not a valid integer value");
  EXPECT_EQ(shown_, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(values[4], 0.9998180394943688);
  for (int i = 5; i <= 8; ++i) EXPECT_EQ(values[i], 0.5) << i;
  EXPECT_EQ(folder_.Read(kRiskSection, 4), "1");
  // No risk was stored before this run, so an empty text means the entry was never written.
  EXPECT_EQ(folder_.Read(kRiskSection, 5), "");

  // With the class mended, the concentration is the next to fail, still ahead of the ПДК.
  folder_.Store().Write("kp", "5", "3");
  EXPECT_THROW_MSG(Calculate(values), Error, "'y' is not a valid floating point value");
}

// The risk is kept and shown before its entry is written.
TEST_F(RiskStoreTest, ARefusedWriteComesAfterTheRowIsShown) {
  // The copy can be read but not written, so the calculation gets as far as its first Write.
  IniFile store = folder_.UnwritableCopy();
  PollutantValues values;
  EXPECT_THROW_MSG(CalculateRisks(store, ',', values,
                                  [this](int i, const RiskRowTexts&) { shown_.push_back(i); }),
                   Error, "Unable to write to " + store.path().string());
  EXPECT_EQ(shown_, std::vector<int>{1});
  EXPECT_EQ(values[1], 0.09236490323937763);
  // Pollutant 2 keeps its initial zero because the refused write ended the run.
  EXPECT_EQ(values[2], 0.0);
}

}  // namespace
}  // namespace mirtal
