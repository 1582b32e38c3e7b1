#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mirtal {

// The user's decimal separator, read once at start-up; "." until then.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// The one text form of numbers shown and stored: 15 significant digits, no
// grouping, trailing zeros dropped, fixed notation from 0.0001 to below 1E15.
std::string NumberText(double value, char separator);

// Parses a number the way every input box and stored entry is read; fails with
// "'<text>' is not a valid floating point value".
double TextToNumber(std::string_view text, char separator);

// Parses a whole number (decimal, or hexadecimal behind "$", "x" or "0x") in the
// 32-bit signed range; fails with "'<text>' is not a valid integer value".
std::int32_t TextToInteger(std::string_view text);

std::string IntegerText(std::int64_t value);

// The value rounded to a multiple of 1/scale, halves away from zero, deciding on
// the fractional part alone so the integer part comes through exactly.
double RoundScaled(std::int32_t scale, double value);

}  // namespace mirtal
