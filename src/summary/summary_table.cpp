#include "summary/summary_table.h"

#include "store/fault.h"
#include "store/numbers.h"

namespace mirtal {

// The sum is formed in extended precision and kept as a double.
void StoredTotal::Add(std::string_view storedText, char separator) {
  value_ = (Extended(value_) + Extended(TextToNumber(storedText, separator))).ToDouble();
}

}  // namespace mirtal
