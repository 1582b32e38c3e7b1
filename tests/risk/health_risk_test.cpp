#include "risk/health_risk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "store/error.h"
#include "store/numbers.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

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

TEST_P(HealthRiskTest, GivesTheClassFactorsAndTheRoundedRisks) {
  const RiskCase& c = GetParam();
  const PollutantRisk r = HealthRisk(c.hazardClass, c.C, c.pdk);
  EXPECT_EQ(NumberText(r.K, ','), c.K);
  EXPECT_EQ(NumberText(r.b, ','), c.b);
  EXPECT_EQ(NumberText(RoundScaled(10000, r.R), ','), c.grid);
  EXPECT_EQ(NumberText(RoundScaled(1000, r.R), ','), c.store);
}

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

TEST_P(HealthRiskExactTest, KeepsTheRiskUnroundedToTheLastBits) {
  const ExactCase& c = GetParam();
  EXPECT_EQ(HealthRisk(c.hazardClass, c.C, c.pdk).R, c.R);
}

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

TEST_P(HealthRiskFaultTest, StopsAtTheFirstFault) {
  const FaultCase& c = GetParam();
  EXPECT_THROW_MSG(HealthRisk(c.hazardClass, c.C, c.pdk), Error, c.message);
}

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

}  // namespace
}  // namespace mirtal
