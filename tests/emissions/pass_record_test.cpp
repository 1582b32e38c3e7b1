#include "emissions/pass_record.h"

#include <gtest/gtest.h>

#include "core/error.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

PollutantValues Of(int pollutant, double v) {
  PollutantValues values;
  values[pollutant] = v;
  return values;
}

// A pass of sources 1 to `last`, source n emitting n g/s of pollutant 1 + n % 8.
void Pass(PassRecord& record, int last, double scale = 1) {
  for (int n = 1; n <= last; ++n)
    record.Computed(n, "Источник №" + std::to_string(n), Of(1 + n % 8, n * scale));
}

TEST(PassRecord, KeepsTheLastPassThroughAllEighteenSources) {
  PassRecord record;
  EXPECT_FALSE(record.Complete());
  Pass(record, 17);
  EXPECT_FALSE(record.Complete());
  EXPECT_TRUE(record.Second().empty());
  record.Computed(18, "Источник №18", Of(1, 18));
  ASSERT_TRUE(record.Complete());
  ASSERT_EQ(record.Second().size(), 18u);
  ASSERT_EQ(record.Titles().size(), 18u);
  EXPECT_EQ(record.Second()[6], Of(8, 7));
  EXPECT_EQ(record.Titles()[6], "Источник №7");
  // A source calculated again, as after a refused write, counts once, as last calculated.
  PassRecord again;
  Pass(again, 18);
  again.Computed(1, "Источник №1", Of(1, 5));
  Pass(again, 18, 2);
  EXPECT_EQ(again.Second()[0], Of(2, 2));
}

// A new pass leaves the last complete one until it completes itself; one that skips a
// source completes nothing.
TEST(PassRecord, APassUnderWayLeavesTheLastCompleteOne) {
  PassRecord record;
  Pass(record, 18);
  Pass(record, 10, 3);
  EXPECT_EQ(record.Second()[4], Of(6, 5));
  Pass(record, 18, 3);
  EXPECT_EQ(record.Second()[4], Of(6, 15));
  record.Computed(1, "Источник №1", Of(1, 1));
  record.Computed(18, "Источник №18", Of(1, 1));
  EXPECT_EQ(record.Second()[4], Of(6, 15));
  EXPECT_THROW_MSG(record.Computed(19, "", {}), Error, "No emission source 19");
}

}  // namespace
}  // namespace mirtal
