#include "dispersion/dispersion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "core/error.h"
#include "core/numbers.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

// Relative agreement to twelve significant digits and better.
void ExpectClose(double actual, double expected, const char* what) {
  EXPECT_NEAR(actual, expected, 1e-12 * std::fabs(expected)) << what;
}

struct Figures {
  double V1, dT, f, vm, vmPrime, fe, fPrime, m, n, d, Cm, Xm;
};

struct Row {
  const char* name;
  bool siteSource;  // through ComputeDispersion, else through ComputeSingleSource
  SourceParameters source;
  double M, Tv, eta;
  Figures expected;
  double cFirst;  // at 50 m
  double cLast;   // at 10000 m
};

// Expected figures worked out separately at 50 digits (exact decimal constants and π).
const Row kRows[] = {
    // f′ = f, 0.5 ≤ vm < 2: the window's defaults with an emission of 1.
    {"Defaults",
     true,
     kSiteSource,
     1,
     20,
     1,
     {0.78539816339744831, 80.0, 1.0, 1.1994255966186185, 0.26, 14.0608, 1.0, 0.9009009009009009,
      1.3405702564926728, 7.5995605801755666, 0.60757977232678971, 75.995605801755666},
     0.53526130649376847,
     0.0013910053947108351},
    // fe < f < 100 gives f′ = fe; vm < 0.5 takes d from fe.
    {"WeakLift",
     true,
     kSiteSource,
     1,
     95,
     1,
     {0.78539816339744831, 5.0, 16.0, 0.47599236345749506, 0.26, 14.0608, 14.0608,
      0.53601764152035036, 2.0943663992129783, 4.1560220287515711, 1.4231208417141806,
      41.560220287515711},
     1.353459408918988,
     0.0017214490789433795},
    // f ≥ 100 with v′m ≤ 0.5.
    {"NearlyNoOverheat",
     true,
     kSiteSource,
     1,
     99.5,
     1,
     {0.78539816339744831, 0.5, 160.0, 0.22093608391092644, 0.26, 14.0608, 160.0,
      0.27077631515006842, 0.97211876920807634, 5.7, 0.71890808750181695, 57.0},
     0.71407262063129311,
     0.0012111920314107678},
    // vm > 2.
    {"StrongLift",
     true,
     kSiteSource,
     1,
     -1000,
     1,
     {0.78539816339744831, 1100.0, 0.072727272727272727, 2.8734758103539127, 0.26, 14.0608,
      0.072727272727272727, 1.1920537486976919, 1.0, 13.252768451890045, 0.25032159149590957,
      132.52768451890045},
     0.12145751623167074,
     0.001058341245815759},
    // f ≥ 100 with 0.5 < v′m ≤ 2, and A, F, M, η away from 1.
    {"MiddleJet",
     false,
     {10, 1, 10, 100, 160, 2.5},
     3,
     95,
     0.8,
     {7.8539816339744831, 5.0, 200.0, 1.0254944600230921, 1.3, 1757.6, 200.0, 0.25136646416147446,
      1.5051686883210581, 14.82, 1.068588384741517, 92.625},
     0.79579973906133952,
     0.0030321770507422733},
    // f ≥ 100 with v′m > 2.
    {"StrongJet",
     false,
     {10, 1, 20, 100, 200, 1},
     2,
     95,
     1.5,
     {15.707963267948966, 5.0, 800.0, 1.2920420567336702, 2.6, 14060.8, 800.0, 0.15835094971734345,
      1.2660566829853631, 25.799224794555359, 0.28088493426848438, 257.99224794555359},
     0.04813199360079422,
     0.0026334666202650644},
};

DispersionResult RunRow(const Row& row) {
  return row.siteSource ? ComputeDispersion(row.M, row.Tv, row.eta)
                        : ComputeSingleSource(row.source, row.M, row.Tv, row.eta);
}

class DispersionCase : public testing::TestWithParam<Row> {};

TEST_P(DispersionCase, EveryFigureOfTheRun) {
  const Row& row = GetParam();
  const DispersionResult r = RunRow(row);
  const Figures& e = row.expected;
  ExpectClose(r.V1, e.V1, "V1");
  ExpectClose(r.dT, e.dT, "dT");
  ExpectClose(r.f, e.f, "f");
  ExpectClose(r.vm, e.vm, "vm");
  ExpectClose(r.vmPrime, e.vmPrime, "v'm");
  ExpectClose(r.fe, e.fe, "fe");
  ExpectClose(r.fPrime, e.fPrime, "f'");
  ExpectClose(r.m, e.m, "m");
  ExpectClose(r.n, e.n, "n");
  ExpectClose(r.d, e.d, "d");
  ExpectClose(r.Cm, e.Cm, "Cm");
  ExpectClose(r.Xm, e.Xm, "Xm");
  ExpectClose(r.c[0], row.cFirst, "c at 50 m");
  ExpectClose(r.c[kProfilePoints - 1], row.cLast, "c at 10000 m");
}

// Two hundred points 50 m apart; the concentration rises towards its maximum Cm at
// Xm, never passes it, and falls beyond it.
TEST_P(DispersionCase, ProfileRisesToCmAtXmAndFallsBeyond) {
  const DispersionResult r = RunRow(GetParam());
  for (int i = 0; i < kProfilePoints; ++i) {
    EXPECT_EQ(r.x[i], 50.0 * (i + 1)) << i;
    EXPECT_GT(r.c[i], 0.0) << r.x[i];
    EXPECT_LE(r.c[i], r.Cm) << r.x[i];
    if (i + 1 == kProfilePoints) continue;
    if (r.x[i + 1] <= r.Xm) {
      EXPECT_LT(r.c[i], r.c[i + 1]) << r.x[i];
    }
    if (r.x[i] >= r.Xm) {
      EXPECT_GT(r.c[i], r.c[i + 1]) << r.x[i];
    }
  }
  static_assert(std::tuple_size_v<decltype(r.x)> == 1100);
  for (int i = kProfilePoints; i < kProfileCapacity; ++i) {
    EXPECT_EQ(r.x[i], 0.0);
    EXPECT_EQ(r.s1[i], 0.0);
    EXPECT_EQ(r.c[i], 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, DispersionCase, testing::ValuesIn(kRows), test::RowName());

// Every value of a run is its formula worked in extended precision (decimal constants
// held in extended too) and then kept as a double; r = x / Xm is kept as a double as
// well. The doubles below were worked out separately from the formulas; doubles
// throughout, or double constants, or an extended r, each get some of them wrong in
// the last bit, and the list in the window shows such a bit at its fifteenth digit.
// They come from tests/dispersion/expected_dispersion.py.
struct ExactRow {
  const char* name;
  double M, Tv, eta;
  double vm, fe, m, n, d, Cm, Xm;
  double c50, c1900, c5000, c10000;
};

const ExactRow kExactRows[] = {
    {"Defaults", 1.0, 20.0, 1.0, 1.1994255966186185, 14.060800000000002, 0.9009009009009009,
     1.340570256492673, 7.599560580175567, 0.6075797723267897, 75.99560580175566,
     0.5352613064937685, 0.010279685742568049, 0.003005383187100052, 0.001391005394710835},
    {"StrongLift", 1.0, -1000.0, 1.0, 2.8734758103539124, 14.060800000000002, 1.1920537486976919,
     1.0, 13.252768451890043, 0.25032159149590955, 132.52768451890043, 0.12145751623167075,
     0.010219170420120965, 0.0024292033512796954, 0.0010583412458157588},
    {"NearlyNoOverheat", 1.0, 99.5, 1.0, 0.22093608391092645, 14.060800000000002,
     0.2707763151500684, 0.9721187692080764, 5.7, 0.7189080875018169, 57.0, 0.7140726206312931,
     0.00819424111894168, 0.002565667970875483, 0.0012111920314107677},
    {"WeakLift", 1.0, 95.0, 1.0, 0.47599236345749507, 14.060800000000002, 0.5360176415203504,
     2.094366399212978, 4.156022028751571, 1.4231208417141805, 41.56022028751571, 1.353459408918988,
     0.010855978688623046, 0.0035892279392280074, 0.0017214490789433795},
    {"FrostAndHills", 0.079, -12.3, 1.7, 1.3429811052775371, 14.060800000000002, 0.9451270715156229,
     1.2289645142973227, 8.310160348037213, 0.07008832402543709, 83.10160348037213,
     0.057663209022162376, 0.001350445972108002, 0.00038469187035867835, 0.0001767251100280995},
    {"ColdHeavyHills", 1.392, -26.0, 2.4, 1.3955117540793953, 14.060800000000002, 0.959777800028963,
     1.1936049894825234, 8.570187059606411, 1.6548488140683375, 85.70187059606411,
     1.3258206594127733, 0.0333767318268892, 0.009417509437008541, 0.004314495316975457},
};

void PrintTo(const ExactRow& row, std::ostream* os) { *os << row.name; }

class DispersionExact : public testing::TestWithParam<ExactRow> {};

TEST_P(DispersionExact, EachValueIsTheDoubleOfItsExtendedFormula) {
  const ExactRow& e = GetParam();
  const DispersionResult r = ComputeDispersion(e.M, e.Tv, e.eta);
  EXPECT_EQ(r.vm, e.vm);
  EXPECT_EQ(r.fe, e.fe);
  EXPECT_EQ(r.m, e.m);
  EXPECT_EQ(r.n, e.n);
  EXPECT_EQ(r.d, e.d);
  EXPECT_EQ(r.Cm, e.Cm);
  EXPECT_EQ(r.Xm, e.Xm);
  EXPECT_EQ(r.c[0], e.c50);
  EXPECT_EQ(r.c[37], e.c1900);
  EXPECT_EQ(r.c[99], e.c5000);
  EXPECT_EQ(r.c[199], e.c10000);
}

INSTANTIATE_TEST_SUITE_P(Rows, DispersionExact, testing::ValuesIn(kExactRows), test::RowName());

// Cube roots are e^((1/3) * ln x) like every other power; the true cube root puts
// ...368 at the end of this text.
TEST(Dispersion, CubeRootsAreTakenLikeEveryOtherPower) {
  const DispersionResult r = ComputeDispersion(1.392, -26, 2.4);
  EXPECT_EQ(r.x[7], 400.0);
  EXPECT_EQ(NumberText(r.c[7], ','), "0,487999119386367");
}

TEST(Dispersion, DefaultsGiveTheFirstProfilePoints) {
  const DispersionResult r = ComputeDispersion(1, 20, 1);
  ExpectClose(r.c[1], 0.56041775165490499, "c at 100 m");
  ExpectClose(r.c[2], 0.455746017766017756, "c at 150 m");
}

TEST(Dispersion, SiteSourceIsTheSingleSourceWithTheFixedParameters) {
  EXPECT_EQ(kSiteSource.H, 10);
  EXPECT_EQ(kSiteSource.D, 0.5);
  EXPECT_EQ(kSiteSource.w0, 4);
  EXPECT_EQ(kSiteSource.Tg, 100);
  EXPECT_EQ(kSiteSource.A, 200);
  EXPECT_EQ(kSiteSource.F, 1);
  const DispersionResult a = ComputeDispersion(0.37, 12.5, 1.2);
  const DispersionResult b = ComputeSingleSource({10, 0.5, 4, 100, 200, 1}, 0.37, 12.5, 1.2);
  EXPECT_EQ(a.Cm, b.Cm);
  EXPECT_EQ(a.Xm, b.Xm);
  EXPECT_EQ(a.c, b.c);
}

TEST(Dispersion, CmIsProportionalToEmissionAndTerrainXmDependsOnNeither) {
  const DispersionResult base = ComputeDispersion(1, 20, 1);
  for (const double M : {0.001, 2.5, 1234.5}) {
    for (const double eta : {0.5, 1.0, 3.0}) {
      const DispersionResult r = ComputeDispersion(M, 20, eta);
      EXPECT_DOUBLE_EQ(r.Cm, base.Cm * M * eta) << M << " " << eta;
      EXPECT_EQ(r.Xm, base.Xm);
      EXPECT_DOUBLE_EQ(r.c[0], base.c[0] * M * eta);
      EXPECT_DOUBLE_EQ(r.c[199], base.c[199] * M * eta);
    }
  }
}

TEST(Dispersion, NoEmissionOrFlatTerrainFactorGivesZeroNegativeGivesNegative) {
  for (const auto& [M, eta] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
    const DispersionResult r = ComputeDispersion(M, 20, eta);
    EXPECT_EQ(r.Cm, 0.0);
    for (int i = 0; i < kProfilePoints; ++i) EXPECT_EQ(r.c[i], 0.0);
  }
  const DispersionResult r = ComputeDispersion(-1, 20, 1);
  EXPECT_DOUBLE_EQ(r.Cm, -0.60757977232678971);
  EXPECT_LT(r.c[0], 0.0);
}

// m worked out separately at 50 digits from f = 80 / (100 - Tv).
TEST(Dispersion, OverheatBelowEightTenthsTakesTheHighFBranch) {
  const struct {
    double Tv;
    double m;
  } cases[] = {{99.21, 0.31537677138642622}, {99.5, 0.27077631515006842}, {99.99, 0.0735}};
  for (const auto& c : cases) {
    const DispersionResult r = ComputeDispersion(1, c.Tv, 1);
    EXPECT_GE(r.f, 100.0) << c.Tv;
    EXPECT_EQ(r.fPrime, r.f);
    ExpectClose(r.m, c.m, "m");
    EXPECT_EQ(r.d, 5.7);
    EXPECT_EQ(r.Xm, 57.0) << c.Tv;
  }
}

TEST(Dispersion, ProfileBoundariesBelongToTheLowerBranch) {
  // An air temperature at which Xm comes out as exactly 50 m: r = 1 at 50 m, r = 8 at 400 m.
  const DispersionResult r = ComputeDispersion(1, 85.78798036823062, 1);
  ASSERT_EQ(r.Xm, 50.0);
  EXPECT_EQ(r.s1[0], 1.0);
  EXPECT_EQ(r.c[0], r.Cm);
  // The factors at r = 2, 8 and 9, worked out at 50 digits.
  ExpectClose(r.s1[1], 0.74342105263157895, "s1 at r = 2");
  ExpectClose(r.s1[7], 0.12124463519313305, "s1 at r = 8");
  ExpectClose(r.c[7], r.Cm * 0.12124463519313305, "c at r = 8");
  ExpectClose(r.s1[8], 0.096587250482936252, "s1 at r = 9");
}

TEST(Dispersion, AirAsWarmAsTheGasIsADivisionByZero) {
  EXPECT_THROW_MSG(ComputeDispersion(1, 100, 1), Error, "Floating point division by zero");
}

TEST(Dispersion, AirWarmerThanTheGasIsAnInvalidOperation) {
  for (const double Tv : {100.5, 101.0, 1000.0}) {
    EXPECT_THROW_MSG(ComputeDispersion(1, Tv, 1), Error, "Invalid floating point operation") << Tv;
  }
}

TEST(Dispersion, DotsOfTheDefaults) {
  const std::vector<DotBox> dots = ProfileDots(ComputeDispersion(1, 20, 1));
  ASSERT_EQ(dots.size(), 200u);
  EXPECT_EQ(dots[0], (DotBox{4, 10, 9, 15}));
  EXPECT_EQ(dots[1], (DotBox{8, 8, 13, 13}));
  EXPECT_EQ(dots[2], (DotBox{12, 18, 17, 23}));
  EXPECT_EQ(dots[199].y1, 64);
  EXPECT_EQ(dots[199].x1, 899);
}

TEST(Dispersion, DotsAcrossAreFourAndAHalfApartHalvesToEven) {
  const std::vector<DotBox> dots = ProfileDots(ComputeDispersion(1, 20, 1));
  for (int i = 1; i <= kProfilePoints; ++i) {
    const double across = 4.5 * i - 1;
    const int expected = static_cast<int>(std::nearbyint(across));
    EXPECT_EQ(dots[i - 1].x1, expected) << i;
    EXPECT_EQ(dots[i - 1].x2, expected + 5);
  }
  EXPECT_EQ(dots[4].x1, 22);    // 21.5
  EXPECT_EQ(dots[6].x1, 30);    // 30.5
  EXPECT_EQ(dots[81].x1, 368);  // the last dot that starts inside the 369-pixel area
  EXPECT_EQ(dots[82].x1, 372);  // 372.5, already outside
}

TEST(Dispersion, DotsOfZeroConcentrationLieAtTheBaseline) {
  for (const DotBox& dot : ProfileDots(ComputeDispersion(0, 20, 1))) {
    EXPECT_EQ(dot.y1, 3);
    EXPECT_EQ(dot.y2, 8);
  }
}

// The OND-86 method's own worked example for a single stack on flat ground (sulphur
// dioxide), compared to the figures as the method prints them.
TEST(Dispersion, ReproducesTheWorkedExampleOfTheMethod) {
  const SourceParameters stack{35, 1.4, 7, 125, 200, 1};
  const DispersionResult r = ComputeSingleSource(stack, 12, 25, 1);
  EXPECT_NEAR(r.V1, 10.8, 0.05);
  EXPECT_EQ(r.dT, 100.0);
  EXPECT_NEAR(r.f, 0.56, 0.005);
  EXPECT_NEAR(r.vm, 2.04, 0.005);
  EXPECT_NEAR(r.Cm, 0.19, 0.005);
  EXPECT_NEAR(r.Xm, 430, 0.5);
  // s1 at 50, 100, 200, 400, 1000 and 3000 m as the method prints them. The method
  // works from rounded intermediate figures (Xm = 430 m), so each printed figure is
  // held to one unit of its last digit; at 50 m the unrounded factor is 0.06898.
  const struct {
    int index;
    double s1;
  } printed[] = {{0, 0.068}, {1, 0.232}, {3, 0.633}, {7, 0.999}, {19, 0.664}, {59, 0.154}};
  for (const auto& p : printed) {
    EXPECT_NEAR(r.s1[p.index], p.s1, 0.001) << r.x[p.index] << " m";
  }
}

}  // namespace
}  // namespace mirtal
