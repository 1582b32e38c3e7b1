#include "summary/summary_table.h"

#include <gtest/gtest.h>

#include "store/error.h"
#include "store/numbers.h"
#include "support/gtest_extra.h"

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

}  // namespace
}  // namespace mirtal
