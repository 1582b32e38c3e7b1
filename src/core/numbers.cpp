#include "core/numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "core/error.h"
#include "core/fault.h"

namespace mirtal {
namespace {

char g_separator = '.';

[[noreturn]] void NotAFloat(std::string_view text) {
  throw Error("'" + std::string(text) + "' is not a valid floating point value");
}

[[noreturn]] void NotAnInteger(std::string_view text) {
  throw Error("'" + std::string(text) + "' is not a valid integer value");
}

// A number text with a point as an extended value; nothing beyond the extended range.
std::optional<long double> ExtendedValue(std::string text) {
#ifdef _WIN32
  // MinGW's from_chars reads no extended value; its strtold does, with the C
  // library's separator.
  if (const auto point = text.find('.'); point != std::string::npos)
    text[point] = *std::localeconv()->decimal_point;
  errno = 0;
  char* end = nullptr;
  const long double wide = std::strtold(text.c_str(), &end);
  if (errno == ERANGE || end != text.c_str() + text.size()) return std::nullopt;
#else
  long double wide = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), wide).ec != std::errc())
    return std::nullopt;
#endif
  return wide;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

char DecimalSeparator() { return g_separator; }
void SetDecimalSeparator(char separator) { g_separator = separator; }

std::string NumberText(double value, char separator) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) RaiseFault(kInvalidOperation);
  // Every digit of the double exactly (at most 767 significant ones), then the
  // first 15 rounded with halves away from zero: a value that lies exactly on
  // a half, such as 100000000000000.5, goes up.
  char buf[800];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 780);
  const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t epos = sci.find('e');
  std::string digits;
  digits += sci[0];
  digits.append(sci.substr(2, 14));
  int exponent = 0;
  std::from_chars(sci.data() + epos + (sci[epos + 1] == '+' ? 2 : 1), sci.data() + sci.size(),
                  exponent);
  if (sci[16] >= '5') {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[k - 1];
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int e = exponent + 1;  // the value is 0.d1d2... x 10^e

  std::string out;
  if (value < 0) out += '-';
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      out += '0';
      out += separator;
      out.append(static_cast<std::size_t>(-e), '0');
      out += digits;
    } else {
      const auto whole = static_cast<std::size_t>(e);
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
      } else {
        out.append(digits, 0, whole);
        out += separator;
        out.append(digits, whole);
      }
    }
  } else {
    out += digits[0];
    if (digits.size() > 1) {
      out += separator;
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(e - 1);
  }
  return out;
}

double TextToNumber(std::string_view text, char separator) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  std::string normal;  // the same number in the form from_chars reads
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') normal += '-';
    ++i;
  }
  bool mantissa = false;
  bool seenSeparator = false;
  std::string intDigits, fracDigits;
  while (i < n) {
    if (IsDigit(text[i])) {
      (seenSeparator ? fracDigits : intDigits) += text[i];
      mantissa = true;
    } else if (text[i] == separator && !seenSeparator) {
      seenSeparator = true;
      mantissa = true;  // a lone separator reads as 0
    } else {
      break;
    }
    ++i;
  }
  if (!mantissa) NotAFloat(text);
  normal += intDigits.empty() ? "0" : intDigits;
  if (!fracDigits.empty()) normal += "." + fracDigits;
  long long exponent = 0;  // as written, held within +-10^9
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    std::string exp = "e";
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      if (text[i] == '-') exp += '-';
      ++i;
    }
    const std::size_t start = i;
    while (i < n && IsDigit(text[i])) {
      exp += text[i];
      exponent = std::min<long long>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
      ++i;
    }
    if (i == start) NotAFloat(text);
    if (exp[1] == '-') exponent = -exponent;
    normal += exp;
  }
  while (i < n && text[i] == ' ') ++i;
  if (i != n) NotAFloat(text);

  const char* first = normal.data();
  const char* last = normal.data() + normal.size();
  double value = 0;
  const auto res = std::from_chars(first, last, value);
  if (res.ec == std::errc()) return value;
  // Out of the double range: beyond even the extended range the text is no
  // number at all; otherwise it overflows when stored, or underflows to 0.
  if (const auto wide = ExtendedValue(normal)) {
    if (std::fabs(*wide) > std::numeric_limits<double>::max()) RaiseFault(kOverflow);
    return static_cast<double>(*wide);
  }
  // Out of the extended range too: a tiny number becomes 0, a huge one is no
  // number. Which of the two it is follows from where its first digit stands.
  long long lead = 0;
  if (const auto k = intDigits.find_first_not_of('0'); k != std::string::npos)
    lead = static_cast<long long>(intDigits.size() - k);
  else lead = -static_cast<long long>(fracDigits.find_first_not_of('0'));
  if (lead + exponent <= 0) return normal[0] == '-' ? -0.0 : 0.0;
  NotAFloat(text);
}

std::int32_t TextToInteger(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == n) NotAnInteger(text);
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < n; ++i) {
    const int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) NotAnInteger(text);
    value = value * base + digit;
    if (value > limit) NotAnInteger(text);
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string IntegerText(std::int64_t value) { return std::to_string(value); }

double RoundScaled(std::int32_t scale, double value) {
  const double whole = std::trunc(value);
  const double f = value - whole;  // exact, with the sign of the value
  const double b = f * static_cast<double>(scale);
  const double c = b - std::trunc(b);
  double d = std::trunc(b);
  if (c >= 0.5) d = d + 1;
  if (c <= -0.5) d = d - 1;
  return (Extended(whole) + Extended(d) / Extended(scale)).ToDouble();
}

}  // namespace mirtal
