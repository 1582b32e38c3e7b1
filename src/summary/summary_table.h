#pragma once

#include <array>
#include <string_view>

namespace mirtal {

// One column of the summary grid: its header, the store section it shows and
// whether its stored figures are summed into a box under the grid.
struct SummaryColumn {
  const char* header;
  const char* section;
  bool summed;
};

inline constexpr std::array<SummaryColumn, 7> kSummaryColumns{{
    {"       Названия ЗВ", "Naz", false},
    {"     ПДК", "PDK", false},
    {"Класс вещества", "kp", false},
    {"Выбросы ЗВ (сек)", "Sec", true},
    {"Выбросы ЗВ (год)", "God", true},
    {"       КОП", "kop", true},
    {"       Риск", "risk", true},
}};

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
