// Feeds arbitrary text to the number conversions: they either give a value or
// fail with their message, and a value's number text reads back as the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "core/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char separator : {',', '.'}) {
    try {
      const double value = mirtal::TextToNumber(text, separator);
      if (!std::isfinite(value)) __builtin_trap();
      const std::string shown = mirtal::NumberText(value, separator);
      const double again = mirtal::TextToNumber(shown, separator);
      // Fifteen digits keep the value to within a few units of the 15th digit.
      if (value != 0 && std::fabs(again - value) > std::fabs(value) * 1e-14) __builtin_trap();
      mirtal::RoundScaled(1000, value);
      mirtal::RoundScaled(10000, value);
    } catch (const mirtal::Error&) {
    }
  }
  try {
    mirtal::TextToInteger(text);
  } catch (const mirtal::Error&) {
  }
  return 0;
}
