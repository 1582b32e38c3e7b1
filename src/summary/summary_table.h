#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/results_store.h"

namespace mirtal {

class IniFile;

// One column of the summary grid: its header, the store section it shows and
// whether its stored figures are summed into a box under the grid.
struct SummaryColumn {
  const char* header;
  std::string_view section;
  bool summed;
};

inline constexpr std::array<SummaryColumn, 7> kSummaryColumns{{
    {"       Названия ЗВ", kNameSection, false},
    {"     ПДК", kPdkSection, false},
    {"Класс вещества", kClassSection, false},
    {"Выбросы ЗВ (сек)", kSecondSection, true},
    {"Выбросы ЗВ (год)", kAnnualSection, true},
    {"       КОП", kKopSection, true},
    {"       Риск", kRiskSection, true},
}};

// The texts of the grid's data cells as stored, pollutant by pollutant (index 0 is
// pollutant 1) and column by column; an absent entry is an empty text.
using SummaryCells = std::array<std::array<std::string, kSummaryColumns.size()>, kPollutantCount>;
SummaryCells ReadSummaryCells(const IniFile& store);

// The total of a column, summed from the figures as stored, not re-rounded.
class StoredTotal {
 public:
  // Adds the number a stored text reads as; a text that is no number fails
  // with the conversion error and leaves the total as it was.
  void Add(std::string_view storedText, char separator);
  double Value() const { return value_; }

 private:
  double value_ = 0;
};

}  // namespace mirtal
