#include "summary/summary_table.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/numbers.h"
#include "store/ini_file.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

TEST(StoredTotalTest, PlainSumOfTheStoredFigures) {
  StoredTotal total;
  for (const char* text : {"0,092", "0,375", "0", "0", "0", "0", "0", "0"}) total.Add(text, ',');
  EXPECT_EQ(NumberText(total.Value(), ','), "0,467");
}

// The stored figures are summed as they are; the sum is shown unrounded.
TEST(StoredTotalTest, NotRoundedAgain) {
  StoredTotal total;
  total.Add("0,00004", ',');
  total.Add("0,00004", ',');
  EXPECT_EQ(NumberText(total.Value(), ','), "8E-5");
}

TEST(StoredTotalTest, TextThatIsNoNumberFailsAndLeavesTheTotal) {
  StoredTotal total;
  total.Add("1,5", ',');
  EXPECT_THROW_MSG(total.Add("", ','), Error, "'' is not a valid floating point value");
  EXPECT_EQ(total.Value(), 1.5);
}

// Each cell holds the entry of its column's section under its row's pollutant,
// as stored, and an absent entry is an empty cell.
TEST(SummaryCellsTest, EachCellFromItsColumnsSectionAndRowsPollutant) {
  const test::TemporaryStore folder;
  IniFile store = folder.Store();
  for (const char* section : {"Naz", "PDK", "kp", "Sec", "God", "kop", "risk"})
    for (int i = 1; i <= 7; ++i)
      store.Write(section, std::to_string(i), std::string(section) + " " + std::to_string(i));
  store.Write("kon", "8", "0,5");
  const SummaryCells cells = ReadSummaryCells(store);
  EXPECT_EQ(cells[0][0], "Naz 1");
  EXPECT_EQ(cells[1][2], "kp 2");
  EXPECT_EQ(cells[2][3], "Sec 3");
  EXPECT_EQ(cells[3][4], "God 4");
  EXPECT_EQ(cells[5][5], "kop 6");
  EXPECT_EQ(cells[6][6], "risk 7");
  EXPECT_EQ(cells[6][1], "PDK 7");
  for (const std::string& cell : cells[7]) EXPECT_EQ(cell, "");
}

}  // namespace
}  // namespace mirtal
