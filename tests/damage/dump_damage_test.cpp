#include "damage/dump_damage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/error.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

// The boxes' texts as the window starts with them, in box order:
// M, S, Cland, Kext, Z1, Z2, Z3, Uw, Us, Ua, Kpr.
const DumpInputTexts kDefaults = {"8",      "0,3",   "600000", "10",    "320000", "1000000",
                                  "380000", "228,3", "712235", "72,56", "0,006"};

DumpInputTexts With(std::initializer_list<std::pair<int, const char*>> changes,
                    DumpInputTexts texts = kDefaults) {
  for (const auto& [box, text] : changes) texts[box - 1] = text;
  return texts;
}

struct DamageCase {
  const char* name;
  DumpInputTexts inputs;
  DumpResultTexts shown;  // Dw, Ds, Da, Denv, Zliq, Dtotal
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamageTableTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DamageTableTest, SixResultTexts) {
  EXPECT_EQ(CalculateDumpDamage(GetParam().inputs, ','), GetParam().shown);
}

// The expected texts were worked out apart from this code, with long double
// intermediates taken left to right and each result rounded to double.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamageTableTest,
    testing::Values(
        DamageCase{"Defaults",
                   kDefaults,
                   {"42080,256", "68374,56", "27863,04", "318317,856", "1700000", "4883178,56"}},
        DamageCase{"NoWaste", With({{1, "0"}}), {"0", "0", "0", "180000", "1700000", "3500000"}},
        DamageCase{"OneThousandTonnes",
                   With({{1, "1"}}),
                   {"5260,032", "8546,82", "3482,88", "197289,732", "1700000", "3672897,32"}},
        DamageCase{"PerUnitOfSpecificDamage",
                   {"1", "0", "0", "1", "0", "0", "0", "1", "1", "1", "1"},
                   {"3840", "2", "8000", "11842", "0", "11842"}},
        // Plain double arithmetic gets a last digit wrong in each of these: Dw, Ds
        // and Denv in turn.
        DamageCase{"WaterDamageNeedsExtendedProducts",
                   {"9,29", "1,64", "213843", "31", "98178", "941099", "763908", "996,81", "746645",
                    "4,01", "0,2768"},
                   {"9842952,9765888", "3839953,42288", "82492,82176", "14116101,7412288",
                    "1803185", "439402338,978093"}},
        DamageCase{"SoilDamageNeedsExtendedProducts",
                   {"8,96", "1,4", "176851", "9", "106726", "530915", "741397", "831,55", "834529",
                    "41,54", "0,657"},
                   {"18797191,74144", "9825277,10976", "1956274,7904", "30826335,0416", "1379038",
                    "278816053,3744"}},
        DamageCase{"PollutionSumNeedsExtendedSums",
                   {"4,89", "1,69", "478891", "23", "595043", "383123", "8660", "417,9", "913914",
                    "6,52", "0,5267"},
                   {"4133098,666368", "4707686,167164", "134341,36608", "9784451,989612", "986826",
                    "226029221,761076"}},
        // Rounding Denv × Kext to double before adding Zliq, or working the first
        // products in double, loses the last digit of Dtotal.
        DamageCase{"TotalNeedsExtendedProductAndSum",
                   {"4,63", "2,78", "134215", "2,52", "410047", "231550", "577291", "990,92",
                    "120784", "31,97", "0,6444"},
                   {"11352887,6783616", "720735,520896", "763078,37472", "13209819,2739776",
                    "1218888", "34507632,5704236"}},
        // Folding 1000 × 1.92 × 2 into 3840 beforehand changes Dtotal.
        DamageCase{"FactorsTakenOneByOne",
                   {"5,58", "5,72", "624949", "61,54", "26956", "874593", "62002", "823,69",
                    "428617", "63,88", "0,4737"},
                   {"8360506,7433216", "2265880,341564", "1350804,43584", "15551899,8007256",
                    "963551", "958027464,736653"}},
        // Cland × S stays in extended precision inside Denv.
        DamageCase{"LandCostInsideTheSum",
                   {"0,71", "2,19", "729302", "91,99", "284078", "680180", "614001", "587,16",
                    "415255", "68,39", "0,0541"},
                   {"86605,0665984", "31900,71961", "21015,42632", "1736692,5925284", "1578259",
                    "161336610,586688"}},
        // Uw × Kpr passes the double range on the way and comes back within it.
        DamageCase{"IntermediateBeyondTheDoubleRange",
                   With({{1, "1E-10"}, {8, "1E308"}, {11, "10"}}),
                   {"3,84E302", "0,00142447", "0,00058048", "3,84E302", "1700000", "3,84E303"}}),
    test::RowName());

TEST(DamageFailureTest, FirstBadBoxInBoxOrder) {
  EXPECT_THROW_MSG(CalculateDumpDamage(With({{2, "0.3"}, {9, ""}}), ','), Error,
                   "'0.3' is not a valid floating point value");
  EXPECT_THROW_MSG(CalculateDumpDamage(With({{11, ""}}), ','), Error,
                   "'' is not a valid floating point value");
  EXPECT_THROW_MSG(CalculateDumpDamage(With({{7, "1 000"}}), ','), Error,
                   "'1 000' is not a valid floating point value");
}

TEST(DamageFailureTest, ResultBeyondTheDoubleRangeOverflows) {
  EXPECT_THROW_MSG(CalculateDumpDamage(With({{8, "1E308"}, {11, "10"}}), ','), Error,
                   "Floating point overflow");
  // Dtotal only
  EXPECT_THROW_MSG(CalculateDumpDamage(With({{4, "1E305"}}), ','), Error,
                   "Floating point overflow");
}

// Every box is read before anything is computed: a bad last box wins over an
// overflow that the first boxes would cause.
TEST(DamageFailureTest, AllBoxesConvertedBeforeComputing) {
  EXPECT_THROW_MSG(CalculateDumpDamage(With({{8, "1E308"}, {11, "x"}}), ','), Error,
                   "'x' is not a valid floating point value");
}

TEST(DamageTest, NegativeInputsAreComputedAsTheyAre) {
  EXPECT_EQ(CalculateDumpDamage(With({{1, "-1"}, {4, "-1"}}), ','),
            (DumpResultTexts{"-5260,032", "-8546,82", "-3482,88", "162710,268", "1700000",
                             "1537289,732"}));
}

}  // namespace
}  // namespace mirtal
