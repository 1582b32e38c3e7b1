/*
 * Checks access to stored entries by section and pollutant number, where the number written as
 * text is the key. The shipped data file is compared with the figures the other tests rely on, and
 * the read functions are then tried on a temporary store. ReadEntry gives empty text for an absent
 * entry; the failure comes only when ReadNumber or ReadInteger converts that text. The last test
 * covers the index range of PollutantValues.
 */
#include "store/results_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "core/error.h"
#include "store/ini_file.h"
#include "support/gtest_extra.h"
#include "support/shipped_reference.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

// The figures the tests take as shipped are those of the store that ships.
TEST(ShippedStore, HoldsTheReferenceFiguresOfTheTests) {
  const IniFile shipped(std::filesystem::path(MIRTAL_SOURCE_DIR) / "data" / "ridazoVI.ini");
  for (int i = 1; i <= kPollutantCount; ++i) {
    // Pollutants are numbered from 1 and the support tables from 0, hence i - 1.
    EXPECT_EQ(ReadEntry(shipped, kNameSection, i), test::kShippedNames[i - 1]) << i;
    EXPECT_EQ(ReadEntry(shipped, kPdkSection, i), test::kShippedPdk[i - 1]) << i;
    EXPECT_EQ(ReadEntry(shipped, kExponentSection, i), test::kShippedExponents[i - 1]) << i;
    EXPECT_EQ(ReadEntry(shipped, kClassSection, i), test::kShippedClasses[i - 1]) << i;
    for (const auto section :
         {kSecondSection, kAnnualSection, kKopSection, kConcentrationSection, kRiskSection})
      EXPECT_EQ(ReadEntry(shipped, section, i), "") << section << " " << i;
  }
}

TEST(StoredEntries, AreKeyedByThePollutantNumber) {
  const test::TemporaryStore folder;
  folder.Store().Write("kon", "3", "0,608");
  // Written under the literal section name, so a changed kClassSection constant would show. The
  // integer reader takes $A as hexadecimal, giving 10.
  folder.Store().Write("kp", "3", "$A");
  EXPECT_EQ(ReadEntry(folder.Store(), kConcentrationSection, 3), "0,608");
  EXPECT_EQ(ReadNumber(folder.Store(), kConcentrationSection, 3, ','), 0.608);
  EXPECT_EQ(ReadInteger(folder.Store(), kClassSection, 3), 10);
  EXPECT_EQ(ReadEntry(folder.Store(), kConcentrationSection, 2), "");
}

TEST(StoredEntries, AnAbsentEntryFailsItsConversionAsAnEmptyText) {
  const test::TemporaryStore folder;
  EXPECT_THROW_MSG(ReadNumber(folder.Store(), kAnnualSection, 1, ','), Error,
                   "'' is not a valid floating point value");
  EXPECT_THROW_MSG(ReadInteger(folder.Store(), kClassSection, 8), Error,
                   "'' is not a valid integer value");
}

TEST(PerPollutant, HoldsPollutantsOneToEightAndNoOther) {
  PollutantValues values;
  values[1] = 1;
  values[8] = 8;
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[8], 8);
  // Index 0 throws as well, so a loop that counts from zero fails at once.
  EXPECT_THROW(values[0], std::out_of_range);
  EXPECT_THROW(values[9], std::out_of_range);
  values.Clear();
  EXPECT_EQ(values, PollutantValues{});
}

}  // namespace
}  // namespace mirtal
