/*
 * Runs the calculation and the save behind the concentration window without any window. The
 * emission comes from section God of a store, under the pollutant's number; the typed air
 * temperature and terrain coefficient are converted after it, and the sentence, the list, the dots
 * and the value to save come back together. Saving then writes that value to section kon. Each
 * test has its own temporary store.
 */
#include "dispersion/concentration_figures.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "store/ini_file.h"
#include "store/results_store.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

TEST(ConcentrationFigures, OfTheDefaultsWithAnEmissionOfOne) {
  const test::TemporaryStore folder;
  folder.Store().Write("God", "1", "1");
  const ConcentrationFigures f =
      CalculateConcentration(folder.Store(), 1, "пыль гипсовая", "20", "1", ',');
  EXPECT_EQ(f.sentence,
            "Вещество пыль гипсовая достигает своей максимальной концентрации 0,608 на "
            "расстоянии 75,996 м");
  // The maximum before rounding is 0.60757977, so exact equality shows that the value kept for
  // saving is already rounded.
  EXPECT_EQ(f.savedConcentration, 0.608);
  // The list ends at point 100, x = 5000, while the dots cover all 200 points.
  ASSERT_EQ(f.lines.size(), 100u);
  EXPECT_EQ(f.lines.front(), "x=50 c=0,535261306493768");
  EXPECT_EQ(f.lines.back(), "x=5000 c=0,00300538318710005");
  EXPECT_EQ(f.dots, ProfileDots(f.result));
  EXPECT_EQ(f.dots.size(), 200u);
}

// The emission is read first, then the air temperature, then the terrain coefficient.
TEST(ConcentrationFigures, TheFirstTextThatIsNoNumberStopsIt) {
  const test::TemporaryStore folder;
  folder.Store().Write("God", "3", "1,2,3");
  EXPECT_THROW_MSG(CalculateConcentration(folder.Store(), 3, "оксид азота", "t", "e", ','), Error,
                   "'1,2,3' is not a valid floating point value");
  folder.Store().Write("God", "3", "1");
  EXPECT_THROW_MSG(CalculateConcentration(folder.Store(), 3, "оксид азота", "t", "e", ','), Error,
                   "'t' is not a valid floating point value");
  EXPECT_THROW_MSG(CalculateConcentration(folder.Store(), 3, "оксид азота", "20", "e", ','), Error,
                   "'e' is not a valid floating point value");
  // Typed text that names no pollutant has no emission.
  EXPECT_THROW_MSG(CalculateConcentration(folder.Store(), 0, "азот", "20", "1", ','), Error,
                   "'' is not a valid floating point value");
}

TEST(ConcentrationFigures, ASaveWritesItsPollutantOnly) {
  const test::TemporaryStore folder;
  folder.Store().Write("kon", "2", "5");
  IniFile store = folder.Store();
  SaveConcentration(store, 3, 0.608, ',');
  SaveConcentration(store, 3, 1.215, ',');
  EXPECT_EQ(folder.Read(kConcentrationSection, 3), "1,215");
  EXPECT_EQ(folder.Read(kConcentrationSection, 2), "5");
  // Comparing the whole file also catches a second save that adds another line for key 3 instead
  // of replacing the first.
  EXPECT_EQ(folder.Bytes(), "[kon]\r\n2=5\r\n3=1,215\r\n");
}

}  // namespace
}  // namespace mirtal
