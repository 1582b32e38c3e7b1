#include "summary/summary_table.h"

#include "core/fault.h"
#include "core/numbers.h"

namespace mirtal {

SummaryCells ReadSummaryCells(const IniFile& store) {
  SummaryCells cells;
  for (int i = 1; i <= kPollutantCount; ++i) {
    for (std::size_t c = 0; c < kSummaryColumns.size(); ++c)
      cells[static_cast<std::size_t>(i - 1)][c] = ReadEntry(store, kSummaryColumns[c].section, i);
  }
  return cells;
}

// The sum is formed in extended precision and kept as a double.
void StoredTotal::Add(std::string_view storedText, char separator) {
  value_ = (Extended(value_) + Extended(TextToNumber(storedText, separator))).ToDouble();
}

}  // namespace mirtal
