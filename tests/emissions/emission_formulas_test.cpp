/*
 * Checks ComputeSource, which takes a source index, the inputs and the running totals and gives
 * back up to four shown figures and a new state, and then the two functions that turn totals into
 * store entries. Tables of rows drive three parameterised suites: one compares printed text with
 * figures worked by hand, one compares doubles bit for bit, one expects a thrown message. Nothing
 * is shared between rows, since each builds its own state and reads the one returned. The store
 * tests chain calls through that returned state, because some sources replace a pollutant's total
 * while others add to it.
 */
#include "emissions/emission_formulas.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/numbers.h"
#include "store/ini_file.h"
#include "support/file_bytes.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

// Prints with a decimal comma, so the expected strings below are written as 0,5 and not 0.5. The
// printed form carries 15 significant digits, as in 0,00833333333333333, so a difference in the
// last bits of a double does not show here; the ExtendedPrecision rows look for that.
std::string Text(double v) { return NumberText(v, ','); }

// Gives every pollutant the same two totals. The arrays are indexed by pollutant number from 1 to
// kPollutantCount, so slot 0 is never filled or read by these tests.
EmissionState StateWithTotals(double second, double annual) {
  EmissionState s;
  for (int p = 1; p <= kPollutantCount; ++p) {
    s.SecondTotals[p] = second;
    s.AnnualTotals[p] = annual;
  }
  return s;
}

// Takes the five inputs of a row in the order of the window's boxes and holds the sixth at 1, so
// no row varies it.
SourceInputs Inputs(const std::array<double, 5>& v) { return {v[0], v[1], v[2], v[3], v[4], 1}; }

// Figures that can be followed by hand; the totals stand at 0,5 g/s and 1,25 t/year
// before, so a total that is set and one that is added come out differently.
struct FedTotal {
  // Counted from 1, like the index into SecondTotals and AnnualTotals. The two strings are the
  // whole totals after the call, not the amounts added: source 2 adds 0,035 to 0,5 and its row
  // says 0,535.
  int pollutant;
  const char* second;
  const char* annual;
};

// One hand-worked source. The index counts from 0, so "source1" has index 0. All five inputs must
// be given even where a formula uses fewer; the rest are filler, as the three 7s of source 2,
// whose 0,035 x 4000 x 3600 / 10^6 = 0,504 needs only the first two.
struct FormulaCase {
  const char* name;
  std::uint32_t sourceIndex;
  std::array<double, 5> in;
  std::array<const char*, 4> shown;  // nullptr: the box is not written
  std::vector<FedTotal> fed;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of its raw
// bytes when a case fails. It must stay in the namespace of its type to be found.
void PrintTo(const FormulaCase& c, std::ostream* os) { *os << c.name; }

class Formula : public testing::TestWithParam<FormulaCase> {};

// Runs one row and checks it twice: what the window would show, and what happened to every
// pollutant total. Starting from totals other than zero is what separates a set from an add:
// source 1 must leave 0,34225, while adding would leave 0,84225.
TEST_P(Formula, ShowsAndTotalsAsComputedByHand) {
  const FormulaCase& c = GetParam();
  const SourceOutcome out = ComputeSource(c.sourceIndex, Inputs(c.in), StateWithTotals(0.5, 1.25));
  // Slot k belongs to box Edit7 + k, hence the k + 7 in the messages.
  for (int k = 0; k < 4; ++k) {
    if (c.shown[k]) {
      // ASSERT rather than EXPECT, because the next line dereferences the optional; a failed
      // ASSERT ends the test before that.
      ASSERT_TRUE(out.shown[k].has_value()) << "box " << k + 7;
      EXPECT_EQ(Text(*out.shown[k]), c.shown[k]) << "box Edit" << k + 7;
    } else {
      EXPECT_FALSE(out.shown[k].has_value()) << "box Edit" << k + 7;
    }
  }
  // Goes through all pollutants, not just the fed ones. A pollutant that the row does not list
  // must still read 0,5 and 1,25, so a formula that feeds the wrong pollutant fails even when its
  // shown figures are right.
  for (int p = 1; p <= kPollutantCount; ++p) {
    std::string second = "0,5", annual = "1,25";
    for (const FedTotal& f : c.fed) {
      if (f.pollutant == p) {
        second = f.second;
        annual = f.annual;
      }
    }
    EXPECT_EQ(Text(out.state.SecondTotals[p]), second) << "second total of pollutant " << p;
    EXPECT_EQ(Text(out.state.AnnualTotals[p]), annual) << "annual total of pollutant " << p;
  }
}

// 1: 0,185 x 1,85 = 0,34225 g/s; x 2000 h x 3600 s / 10^6 = 2,4642 t/year; set.
// 2: 0,035 g/s x 4000 h = 0,504 t/year; added.
// 3: 0,08 x 5 x (1 - 0,85) = 0,06 g/s; x 1500 h = 0,324 t/year.
// 4: 20 x 5 x 0,3 = 30 g/h = 0,0083333 g/s; x 1500 h = 0,045 t/year.
// 5: 40 x 5 x 0,2 = 40 g/h; x 1500 h = 0,06 t/year.
// 6: 30 x 8 x 0,6 x 1,2 = 172,8 g/h = 0,048 g/s; x 800 h = 0,13824 t/year.
// 7: CO 0,5 g/s, 1800 h x 0,5 x 3600 / 10^6 = 3,24 t/year, set; NO 0,011 g/s and
//    0,07128 t/year, added.
// 8: 900 x 3 x 0,02 = 54 g/h = 0,015 g/s; x 1500 h = 0,081 t/year.
// 9: 0,02 x 1,2 = 0,024 g/s; x 1500 h = 0,1296 t/year.
// 10: 2 x 500 x 0,02 = 20 g/h = 0,0055556 g/s; x 1000 h = 0,02 t/year.
// 11: 2 x 90 / 3600 = 0,05 g/s; 0,05 x 2 x 600 / 10^6 = 6E-5 t/year.
// 12: 2 x 0,012 = 0,024 g/s; 0,024 x 2 x 800 x 3600 / 10^6 = 0,13824 t/year.
// 13: 0,8 x 5,5 x 0,0097 x 500 x 0,0036 = 0,076824; 0,9 x 0,11 x 500 / 1000 = 0,0495;
//     0,8 x 0,892 x 2,13 x 500 / 10^4 = 0,0759984; 0,8 x 0,965 x 500 / 10^4 = 0,0386;
//     second total 0,016473 + 0,023 + 0,026 + 0,0134 = 0,078873, first machine sets.
// 14: 0,15 x 0,8 x k x 500 x 0,0036 for k = 0,023 1,363 0,156 0,549; second total
//     0,00069 + 0,0409 + 0,0047 + 0,01647 = 0,06276.
// 15: 0,03 x 200 x 0,02 = 0,12 t/year; 0,12 x 10^6 / (800 x 3600) = 0,041667 g/s; set.
// 16: 400 x 0,036 x 0,2 / 1000 = 0,00288 t/year; 2880 / (400 x 3600) = 0,002 g/s; set.
// 17: 0,04 x 580 / 40 = 0,58 set, 0,04 x 3,14 / 40 = 0,00314 added; 0,2 x 150 x 0,0036
//     = 0,108 set, 0,0018 x 300 x 0,0036 = 0,001944 added.
// 18: the two fixed figures, added whatever the inputs.
const FormulaCase kFormulaCases[] = {
    {"source1",
     0,
     {0.185, 1.85, 2000, 1, 1},
     {"0,34225", "2,4642", nullptr, nullptr},
     {{1, "0,34225", "2,4642"}}},
    {"source2",
     1,
     {0.035, 4000, 7, 7, 7},
     {"0,035", "0,504", nullptr, nullptr},
     {{1, "0,535", "1,754"}}},
    {"source3",
     2,
     {1500, 0.08, 5, 85, 1},
     {"0,06", "0,324", nullptr, nullptr},
     {{1, "0,56", "1,574"}}},
    {"source4",
     3,
     {20, 5, 70, 1500, 1},
     {"0,00833333333333333", "0,045", nullptr, nullptr},
     {{1, "0,508333333333333", "1,295"}}},
    {"source5",
     4,
     {40, 5, 80, 1500, 1},
     {"0,0111111111111111", "0,06", nullptr, nullptr},
     {{1, "0,511111111111111", "1,31"}}},
    {"source6",
     5,
     {30, 8, 0.6, 1.2, 800},
     {"0,048", "0,13824", nullptr, nullptr},
     {{1, "0,548", "1,38824"}}},
    {"source7",
     6,
     {1800, 0.5, 0.011, 1, 1},
     {"0,5", "3,24", "0,011", "0,07128"},
     {{2, "0,5", "3,24"}, {3, "0,511", "1,32128"}}},
    {"source8",
     7,
     {900, 3, 98, 1500, 1},
     {"0,015", "0,081", nullptr, nullptr},
     {{1, "0,515", "1,331"}}},
    {"source9",
     8,
     {0.02, 1.2, 1500, 1, 1},
     {"0,024", "0,1296", nullptr, nullptr},
     {{1, "0,524", "1,3796"}}},
    {"source10",
     9,
     {2, 500, 1000, 123, 1},
     {"0,00555555555555556", "0,02", nullptr, nullptr},
     {{1, "0,505555555555556", "1,27"}}},
    {"source11",
     10,
     {2, 90, 600, 1, 1},
     {"0,05", "6E-5", nullptr, nullptr},
     {{1, "0,55", "1,25006"}}},
    {"source12",
     11,
     {2, 0.012, 800, 1, 1},
     {"0,024", "0,13824", nullptr, nullptr},
     {{1, "0,524", "1,38824"}}},
    {"source13",
     12,
     {5.5, 0.2, 500, 1, 1},
     {"0,076824", "0,0495", "0,0759984", "0,0386"},
     {{4, "0,078873", "0,2409224"}}},
    {"source14",
     13,
     {0.8, 0.85, 500, 1, 1},
     {"0,004968", "0,294408", "0,033696", "0,118584"},
     {{5, "0,06276", "0,451656"}}},
    {"source15",
     14,
     {800, 200, 0.02, 1, 1},
     {"0,0416666666666667", "0,12", nullptr, nullptr},
     {{6, "0,0416666666666667", "0,12"}}},
    {"source16",
     15,
     {400, 0.036, 0.8, 1, 1},
     {"0,002", "0,00288", nullptr, nullptr},
     {{7, "0,002", "0,00288"}}},
    {"source17",
     16,
     {580, 3.14, 150, 300, 1},
     {"0,58", "0,00314", "0,108", "0,001944"},
     {{8, "0,58314", "0,109944"}}},
    {"source18",
     17,
     {25, 120, 1, 1, 1},
     {"0,0788333333333333", "0,0323972602739726", nullptr, nullptr},
     {{8, "0,578833333333333", "1,28239726027397"}}},
};

INSTANTIATE_TEST_SUITE_P(EverySource, Formula, testing::ValuesIn(kFormulaCases), test::RowName());

// Inputs where extended intermediates give another double than plain double
// arithmetic would, and decimal constants held as extended another than constants
// held as doubles; totals before 0,1 and 0,7.
// The figures come from exact fractions rounded to a 64-bit mantissa at every
// operation (expected_figures.py).
constexpr double kNone = -1;

// A row whose figures are doubles to be matched exactly. In shown, kNone marks a box that is not
// written; -1 can serve as the mark because no expected figure in the table is negative. The two
// total arrays list pollutants 1 to 8 from index 0, one off from the arrays in the state.
struct PrecisionCase {
  const char* name;
  std::uint32_t sourceIndex;
  std::array<double, 5> in;
  std::array<double, 4> shown;
  std::array<double, 8> second;
  std::array<double, 8> annual;
};

void PrintTo(const PrecisionCase& c, std::ostream* os) { *os << c.name; }

class ExtendedPrecision : public testing::TestWithParam<PrecisionCase> {};

// The starting totals 0.1 and 0.7 have no exact binary form, so the final addition rounds as well
// and is tested along with the formula. For source 2, 4.465 added to 0.1 must store
// 4.5649999999999995, not the double nearest to 4.565.
TEST_P(ExtendedPrecision, EveryStoredValueIsTheDoubleOfTheExtendedResult) {
  const PrecisionCase& c = GetParam();
  const SourceOutcome out = ComputeSource(c.sourceIndex, Inputs(c.in), StateWithTotals(0.1, 0.7));
  for (int k = 0; k < 4; ++k) {
    if (c.shown[k] == kNone) {
      EXPECT_FALSE(out.shown[k].has_value());
    } else {
      ASSERT_TRUE(out.shown[k].has_value());
      // EXPECT_EQ compares doubles without tolerance. EXPECT_DOUBLE_EQ would accept neighbours up
      // to four units in the last place away and so pass the very differences these rows exist to
      // catch.
      EXPECT_EQ(*out.shown[k], c.shown[k]) << "box Edit" << k + 7;
    }
  }
  for (int p = 1; p <= kPollutantCount; ++p) {
    // The expected arrays start at index 0 and the state's at 1, hence p - 1. Eight values per row
    // cover the loop only as long as kPollutantCount is not above 8.
    EXPECT_EQ(out.state.SecondTotals[p], c.second[p - 1]) << "second total of pollutant " << p;
    EXPECT_EQ(out.state.AnnualTotals[p], c.annual[p - 1]) << "annual total of pollutant " << p;
  }
}

// Follow source 1: 0.043 x 0.051 = 0.002193, stored as 0.0021929999999999996; times 1.085 x 3600 /
// 10^6 it gives 8.565858e-06, stored as 8.565857999999999e-06. Both replace the totals. For the
// machine sources 13 and 14 the annual total is the sum of the four shown figures: source 13 gives
// 0.23799 + 0.00943 + 0.01579 + 0.00802 = 0.27124 and the 0.7 from before is gone. A new row needs
// figures rounded step by step in the same order as the code, since another order can change the
// last digit.
const PrecisionCase kPrecisionCases[] = {
    {"source1",
     0,
     {0.043, 0.051, 1.085, 4.112, 0.035},
     {0.0021929999999999996, 8.565857999999999e-06, kNone, kNone},
     {0.0021929999999999996, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {8.565857999999999e-06, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source2",
     1,
     {4.465, 50.6, 1.259, 51.3, 55.9},
     {4.465, 0.8133444, kNone, kNone},
     {4.5649999999999995, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {1.5133443999999998, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source3",
     2,
     {0.076, 6.060, 10.5, 0.091, 3.985},
     {63.572096699999996, 0.01739332565712, kNone, kNone},
     {63.6720967, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.71739332565712, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source4",
     3,
     {0.042, 0.086, 43.9, 0.083, 8.788},
     {5.6287e-07, 1.68185556e-10, kNone, kNone},
     {0.10000056287, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7000000001681855, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source5",
     4,
     {5.191, 8.626, 0.092, 82.1, 7.883},
     {0.012426769622022221, 0.0036728560294848876, kNone, kNone},
     {0.11242676962202222, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7036728560294848, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source6",
     5,
     {8.972, 5.312, 0.069, 3.182, 9.8},
     {0.0029066590792533337, 0.00010254693231605761, kNone, kNone},
     {0.10290665907925334, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.700102546932316, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source7",
     6,
     {80.8, 9.546, 72.1, 9.021, 0.055},
     {9.546, 2.7767404799999995, 72.1, 20.972447999999996},
     {0.1, 9.546, 72.19999999999999, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7, 2.7767404799999995, 21.672447999999996, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source8",
     7,
     {88.8, 16.4, 4.2, 0.057, 68.6},
     {0.3875429333333333, 7.952380992e-05, kNone, kNone},
     {0.4875429333333333, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.70007952380992, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source9",
     8,
     {0.028, 0.017, 0.032, 0.357, 0.038},
     {0.000476, 5.4835200000000005e-08, kNone, kNone},
     {0.10047600000000001, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7000000548352, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source10",
     9,
     {2.16, 83.8, 55.6, 64.2, 18.6},
     {0.0010056, 0.000201280896, kNone, kNone},
     {0.1010056, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.700201280896, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source11",
     10,
     {0.056, 72.7, 0.054, 0.872, 0.083},
     {0.001130888888888889, 3.4198080000000002e-12, kNone, kNone},
     {0.1011308888888889, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7000000000034198, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source12",
     11,
     {0.033, 0.042, 3.735, 6.329, 0.018},
     {0.001386, 6.149931480000001e-07, kNone, kNone},
     {0.101386, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7000006149931479, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source13",
     12,
     {82, 0.0598, 88.4, 12.9, 40.3},
     {0.2379910358592, 0.0094332524, 0.015791266745280003, 0.008020470120000001},
     {0.1, 0.1, 0.1, 0.078873, 0.1, 0.1, 0.1, 0.1},
     {0.7, 0.7, 0.7, 0.27123602512448003, 0.7, 0.7, 0.7, 0.7}},
    {"source14",
     13,
     {13.3, 0.07, 5.101, 0.081, 12.5},
     {0.0052242054732, 0.30959095912920004, 0.0354337414704, 0.1246995132516},
     {0.1, 0.1, 0.1, 0.1, 0.06276000000000001, 0.1, 0.1, 0.1},
     {0.7, 0.7, 0.7, 0.7, 0.4749484193244001, 0.7, 0.7, 0.7}},
    {"source15",
     14,
     {3.6, 2.75, 46.5, 31.9, 38},
     {296.00694444444446, 3.83625, kNone, kNone},
     {0.1, 0.1, 0.1, 0.1, 0.1, 296.00694444444446, 0.1, 0.1},
     {0.7, 0.7, 0.7, 0.7, 0.7, 3.83625, 0.7, 0.7}},
    {"source16",
     15,
     {0.072, 0.137, 0.61, 7.612, 2.256},
     {0.01484166666666667, 3.84696e-06, kNone, kNone},
     {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.01484166666666667, 0.1},
     {0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 3.84696e-06, 0.7}},
    {"source17",
     16,
     {24.1, 95.9, 16.9, 61.5, 3.18},
     {0.0241, 0.0959, 0.012167999999999998, 0.00039852},
     {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.12},
     {0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.012566519999999998}},
    // Where another order of the same operations, 3600 / 1000000 taken as one factor or
    // the annual value taken from the stored second value would give another double.
    {"source1b",
     0,
     {56.79, 98.05, 93.67, 35.75, 3.447},
     {5568.2595, 1877.6839225140002, kNone, kNone},
     {5568.2595, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {1877.6839225140002, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source2b",
     1,
     {60.84, 58.31, 1.106, 41.07, 85.47},
     {60.84, 12.771289440000002, kNone, kNone},
     {60.940000000000005, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {13.471289440000001, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source3b",
     2,
     {77.17, 58.27, 41.66, 39.82, 23.02},
     {1460.88647076, 405.85179221477716, kNone, kNone},
     {1460.98647076, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {406.55179221477715, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source3c",
     2,
     {64.33, 94.09, 58.48, 12.93, 77.62},
     {4790.92505224, 1109.5207509981572, kNone, kNone},
     {4791.02505224, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {1110.2207509981572, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source6b",
     5,
     {56.27, 72.59, 84.03, 44.1, 58.81},
     {4204.59494464275, 890.1800232999847, kNone, kNone},
     {4204.694944642751, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {890.8800232999847, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source7b",
     6,
     {2.102, 1.314, 0.0445, 66.96, 84.06},
     {1.314, 0.009943300799999999, 0.0445, 0.00033674039999999995},
     {0.1, 1.314, 0.14450000000000002, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7, 0.009943300799999999, 0.7003367403999999, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source7c",
     6,
     {61.76, 5.295, 55.65, 24.19, 64.82},
     {5.295, 1.1772691199999998, 55.65, 12.372998399999998},
     {0.1, 5.295, 55.75, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7, 1.1772691199999998, 13.072998399999998, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source8b",
     7,
     {20.27, 86.5, 83.33, 87.03, 57.11},
     {0.08119007736111111, 0.025437500757855003, kNone, kNone},
     {0.18119007736111112, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.725437500757855, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source9b",
     8,
     {49.48, 38.92, 39.76, 73.09, 22.54},
     {1925.7616, 275.64581237759995, kNone, kNone},
     {1925.8616, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {276.34581237759994, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source10b",
     9,
     {39.05, 54.27, 87.23, 83.9, 60.68},
     {0.011773575, 0.0036972322101000003, kNone, kNone},
     {0.111773575, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7036972322100999, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source11b",
     10,
     {8.606, 78.49, 49.74, 72.83, 91.88},
     {0.18763470555555553, 8.031936988879265e-05, kNone, kNone},
     {0.28763470555555554, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {0.7000803193698888, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {"source12b",
     11,
     {64.51, 84.55, 44.87, 24.91, 16.94},
     {5454.3205, 56836.36125887706, kNone, kNone},
     {5454.4205, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
     {56837.06125887706, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
};

INSTANTIATE_TEST_SUITE_P(EverySource, ExtendedPrecision, testing::ValuesIn(kPrecisionCases),
                         test::RowName());

// Two ties make the value work. At 1 the last place of a 64-bit mantissa is 2^-63, so the tail
// 2^-64 is exactly half of it and goes to even, that is, away. What is left, 1 + 2^-53, is halfway
// between 1 and the next double, and again goes to the even one, 1.
TEST(Totals, AreAddedInExtendedAndStoredAsDouble) {
  // 1 + 2^-53 + 2^-64 rounds to 1 + 2^-53 in extended and then, a tie, to 1 in double;
  // added as doubles it would round straight up to 1 + 2^-52.
  const double v = std::ldexp(1.0 + std::ldexp(1.0, -11), -53);
  EmissionState before;
  before.SecondTotals[1] = 1;
  // Index 1 is source 2, which adds its first input unchanged to the total of pollutant 1. A
  // source that sets its total, such as index 0, would drop the 1 and prove nothing about the
  // addition.
  const SourceOutcome out = ComputeSource(1, Inputs({v, 0, 0, 0, 0}), before);
  EXPECT_EQ(out.state.SecondTotals[1], 1.0);
}

// Runs all-zero inputs and then a negative and a huge one. Had either of the first two inputs
// entered a formula, the figures would change or the call would fault.
TEST(Source18, GivesItsFixedFiguresWhateverTheInputs) {
  for (const std::array<double, 5> in :
       {std::array<double, 5>{0, 0, 0, 0, 0}, std::array<double, 5>{-5, 1e300, 7, 7, 7}}) {
    const SourceOutcome out = ComputeSource(17, Inputs(in), EmissionState{});
    EXPECT_EQ(Text(*out.shown[0]), "0,0788333333333333");
    EXPECT_EQ(Text(*out.shown[1]), "0,0323972602739726");
    // The text checks above allow for 15 digits only; these two compare the stored doubles
    // exactly. Both come from the state's last emission pair, which here equals the shown pair.
    EXPECT_EQ(out.state.SecondEmission, 0.07883333333333334);
    EXPECT_EQ(out.state.AnnualEmission, 0.032397260273972606);
  }
}

// Compares two runs with each other instead of with expected figures, changing only the fourth
// input from 8.212 to -4e200. The value is so large that any use of it in a sum or product would
// show in the result or overflow.
TEST(Source10, FourthInputTakesNoPart) {
  const SourceOutcome a = ComputeSource(9, Inputs({66.2, 0.039, 2.707, 8.212, 1}), EmissionState{});
  const SourceOutcome b =
      ComputeSource(9, Inputs({66.2, 0.039, 2.707, -4e200, 1}), EmissionState{});
  EXPECT_EQ(a.shown, b.shown);
  EXPECT_EQ(a.state.SecondTotals, b.state.SecondTotals);
  EXPECT_EQ(a.state.AnnualTotals, b.state.AnnualTotals);
}

// The second input acts as 1 - x on three of the machines but as 1 - x / 2 on the second one: 0,2
// gave the factor 0,9 in the table above, and 1 gives 0,5. That is why box 8 still shows 0,0275
// while the others fall to nothing.
TEST(Source13, FullExtractionLeavesOnlyTheGrindingMachine) {
  const SourceOutcome out = ComputeSource(12, Inputs({5.5, 1, 500, 1, 1}), EmissionState{});
  // An exact comparison with 0 is right here, because 1 - 1 is exactly 0 and so is any product
  // with it.
  EXPECT_EQ(*out.shown[0], 0);
  EXPECT_EQ(Text(*out.shown[1]), "0,0275");  // (0,5 x 0,11 x 500) / 1000
  EXPECT_EQ(*out.shown[2], 0);
  EXPECT_EQ(*out.shown[3], 0);
  // The per-second total does not follow the inputs: it stays at 0,078873 although three annual
  // figures are 0.
  EXPECT_EQ(Text(out.state.SecondTotals[4]), "0,078873");
}

// Boxes 7 and 9 repeat the second and third inputs as numbers, and boxes 8 and 10 hold the annual
// figures worked from them. One call therefore makes two emission pairs, and the state's single
// pair ends up with the later one.
TEST(Source7, ShowsTheParsedInputsAgain) {
  const SourceOutcome out = ComputeSource(6, Inputs({1800, 0.50, 0.011, 1, 1}), EmissionState{});
  EXPECT_EQ(Text(*out.shown[0]), "0,5");
  EXPECT_EQ(Text(*out.shown[2]), "0,011");
  EXPECT_EQ(out.state.SecondEmission, 0.011);  // the last pair is nitrogen oxide's
}

struct FaultCase {
  const char* name;
  std::uint32_t sourceIndex;
  std::array<double, 5> in;
  const char* message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Fault : public testing::TestWithParam<FaultCase> {};

// The outcome exists only as a return value, so a call that throws hands back no state, and the
// caller goes on with the totals it passed in. Only the throw and its text are checked here.
TEST_P(Fault, StopsWithTheFaultAndLeavesTheTotals) {
  const FaultCase& c = GetParam();
  const EmissionState before = StateWithTotals(0.25, 0.75);
  EXPECT_THROW_MSG(ComputeSource(c.sourceIndex, Inputs(c.in), before), Error, c.message);
}

// Cement without hours first gets 0,03 x 200 x 0,02 = 0,12 t and then divides a number above zero
// by zero hours; with no cement either it is 0 / 0, which is a different fault. For the abrasive
// source the hours are also a factor of the tonnes, so zero hours alone already makes 0 / 0. The
// messages have no final full stop; the window tests expect one.
const FaultCase kFaultCases[] = {
    {"cementWithoutHours", 14, {0, 200, 0.02, 1, 1}, "Floating point division by zero"},
    {"cementWithoutHoursOrCement", 14, {0, 0, 0.02, 1, 1}, "Invalid floating point operation"},
    {"abrasiveWithoutHours", 15, {0, 0.036, 0.8, 1, 1}, "Invalid floating point operation"},
    // 10^300 squared still fits an extended intermediate; the stored double does not.
    {"overflowWhenStored", 0, {1e300, 1e300, 1, 1, 1}, "Floating point overflow"},
};

INSTANTIATE_TEST_SUITE_P(Sources, Fault, testing::ValuesIn(kFaultCases), test::RowName());

// The counterpart of overflowWhenStored: going out of the range of a double is a fault only when a
// value is stored. Here the product comes back to 10^300 first; / 3600 gives 2,78 x 10^296 per
// second, and x 2 h / 10^6 gives 2 x 10^294 per year.
TEST(Extended, LargeIntermediateDoesNotOverflow) {
  // Source 6: 10^300 x 10^300 x 10^-300 passes through 10^600 on its way.
  const SourceOutcome out = ComputeSource(5, Inputs({1e300, 1e300, 1e-300, 1, 2}), EmissionState{});
  EXPECT_EQ(*out.shown[0], 2.777777777777778e+296);
  EXPECT_EQ(*out.shown[1], 2e+294);
}

class TotalsStore : public testing::Test {
 protected:
  // Members are initialised in the order they are declared, so folder_ must stay above path_,
  // which asks it for its path. GoogleTest builds a new fixture for each test, so each one begins
  // with a folder of its own.
  const test::TemporaryStore folder_;
  const std::filesystem::path path_ = folder_.Path();
};

// Passes the state from source 13 on to source 14 and then overwrites single totals by hand.
// 0.0625 has an exact binary form, so times 1000 it is a true half, 62,5; the file must hold 0,063
// and -0,063, which means halves go away from zero and not to even.
TEST_F(TotalsStore, WritesSixteenEntriesRoundedToThousandths) {
  EmissionState s;
  s = ComputeSource(12, Inputs({5.5, 0.2, 500, 1, 1}), s).state;   // 0,078873 and 0,2409224
  s = ComputeSource(13, Inputs({0.8, 0.85, 500, 1, 1}), s).state;  // 0,06276 and 0,451656
  s.SecondTotals[1] = 2.4642;
  s.AnnualTotals[1] = 0.0625;
  s.SecondTotals[2] = -0.0625;
  s.AnnualTotals[8] = 7;
  IniFile store(path_);
  WriteTotals(store, s.SecondTotals, s.AnnualTotals, ',');
  // Compares the raw bytes, which fixes more than the values: CRLF line ends, Sec before God, no
  // spaces around the equals sign, no blank line between sections, and whole numbers without a
  // decimal part. Totals no source has touched are written as 0, not left out.
  EXPECT_EQ(test::FileBytes(path_),
            "[Sec]\r\n1=2,464\r\n2=-0,063\r\n3=0\r\n4=0,079\r\n5=0,063\r\n6=0\r\n7=0\r\n8=0\r\n"
            "[God]\r\n1=0,063\r\n2=0\r\n3=0\r\n4=0,241\r\n5=0,452\r\n6=0\r\n7=0\r\n8=7\r\n");
}

// Fixes the order of the list, which alternates Sec and God for each pollutant, unlike the written
// file, where each section stands together.
TEST(TotalsEntries, GoSecAndGodPollutantByPollutant) {
  PollutantValues second, annual;
  for (int p = 1; p <= kPollutantCount; ++p) {
    second[p] = p + 0.0625;  // a half of thousandths goes away from zero
    // Just under half a thousandth: for p = 1 the value -1,0004999 is -1000,4999 thousandths and
    // rounds to -1000, so the entry reads -1 with no decimals.
    annual[p] = -p - 0.0004999;
  }
  std::vector<StoreEntry> expected;
  for (int p = 1; p <= kPollutantCount; ++p) {
    expected.push_back({"Sec", std::to_string(p), std::to_string(p) + ",063"});
    expected.push_back({"God", std::to_string(p), "-" + std::to_string(p)});
  }
  EXPECT_EQ(TotalsEntries(second, annual, ','), expected);
}

// The second totals of pollutants 4 and 5 are fixed sums, 0,078873 and 0,06276, so ordinary, zero
// and very large inputs must all store 0,079 and 0,063. Each round begins from a fresh state and
// writes over the same store.
TEST_F(TotalsStore, MachineSecondTotalsStoreTheSameWhateverTheInputs) {
  for (const auto& in :
       {std::array<double, 5>{3.3, 0.37, 123, 1, 1}, std::array<double, 5>{0, 0, 0, 0, 0},
        std::array<double, 5>{1e6, 0.999, 8760, 1, 1}}) {
    EmissionState s;
    s = ComputeSource(12, Inputs(in), s).state;
    s = ComputeSource(13, Inputs(in), s).state;
    IniFile store(path_);
    WriteTotals(store, s.SecondTotals, s.AnnualTotals, ',');
    EXPECT_EQ(store.Read("Sec", "4"), "0,079");
    EXPECT_EQ(store.Read("Sec", "5"), "0,063");
  }
}

TEST_F(TotalsStore, RefusedWriteStopsWithThePath) {
  // A directory standing where the store file belongs makes the write fail, without depending on
  // file permissions. The error must carry the path so that the user can tell which file was
  // refused.
  std::filesystem::create_directories(path_);
  IniFile store(path_);
  EXPECT_THROW_MSG(WriteTotals(store, PollutantValues{}, PollutantValues{}, ','), Error,
                   "Unable to write to " + path_.string());
}

}  // namespace
}  // namespace mirtal
