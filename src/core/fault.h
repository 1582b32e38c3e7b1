#pragma once

#include <cmath>
#include <concepts>
#include <type_traits>

#include "core/error.h"

namespace mirtal {

inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";

[[noreturn]] void RaiseFault(const char* message);

// The natural logarithm and the exponential of an extended value, each the extended
// value nearest to the exact result (the C library's logl and expl may miss it by a
// unit in the last place, which can move a value that rounds to a double on the
// other side of a half).
long double NearestLn(long double x);
long double NearestExp(long double x);

// A floating-point value whose every operation stops at its first fault, the way
// a floating-point unit with unmasked exceptions traps: division by zero, invalid
// operations and overflow throw; underflow quietly goes towards 0. No infinity or
// NaN can ever be produced, so none can reach the screen or the store.
template <std::floating_point T>
class Checked {
 public:
  constexpr Checked() = default;
  template <class U>
  requires std::is_arithmetic_v<U>
  constexpr Checked(U v) : v_(static_cast<T>(v)) {}  // NOLINT: implicit by design

  constexpr T value() const { return v_; }

  // The value rounded to double, as it is when stored in a double variable.
  double ToDouble() const {
    const double d = static_cast<double>(v_);
    if (std::isinf(d)) RaiseFault(kOverflow);
    return d;
  }

  friend Checked operator+(Checked a, Checked b) { return Check(a.v_ + b.v_); }
  friend Checked operator-(Checked a, Checked b) { return Check(a.v_ - b.v_); }
  friend Checked operator*(Checked a, Checked b) { return Check(a.v_ * b.v_); }
  friend Checked operator/(Checked a, Checked b) {
    if (b.v_ == 0) RaiseFault(a.v_ == 0 ? kInvalidOperation : kDivisionByZero);
    return Check(a.v_ / b.v_);
  }
  Checked operator-() const { return Checked(-v_); }
  Checked& operator+=(Checked o) { return *this = *this + o; }
  Checked& operator-=(Checked o) { return *this = *this - o; }
  Checked& operator*=(Checked o) { return *this = *this * o; }
  Checked& operator/=(Checked o) { return *this = *this / o; }

  friend auto operator<=>(Checked a, Checked b) { return a.v_ <=> b.v_; }
  friend bool operator==(Checked a, Checked b) { return a.v_ == b.v_; }

  // Natural logarithm: of zero a division by zero, of a negative number invalid.
  friend Checked Ln(Checked x) {
    if (x.v_ == 0) RaiseFault(kDivisionByZero);
    if (x.v_ < 0) RaiseFault(kInvalidOperation);
    if constexpr (std::is_same_v<T, long double>) return Check(NearestLn(x.v_));
    else return Check(std::log(x.v_));
  }
  friend Checked Exp(Checked x) {
    if constexpr (std::is_same_v<T, long double>) return Check(NearestExp(x.v_));
    else return Check(std::exp(x.v_));
  }
  friend Checked Sqrt(Checked x) {
    if (x.v_ < 0) RaiseFault(kInvalidOperation);
    return Check(std::sqrt(x.v_));
  }
  // x to the power y as e^(y * ln x).
  friend Checked Power(Checked x, Checked y) { return Exp(y * Ln(x)); }
  // The cube root like every other power, e^((1/3) * ln x) with 1/3 the nearest value
  // of T: of a negative number an invalid operation, of 0 a division by zero, as ln.
  friend Checked Cbrt(Checked x) { return Power(x, Checked(T(1) / T(3))); }

 private:
  static Checked Check(T r) {
    if (std::isnan(r)) RaiseFault(kInvalidOperation);
    if (std::isinf(r)) RaiseFault(kOverflow);
    return Checked(r);
  }

  T v_ = 0;
};

// "Extended" arithmetic with the 64-bit mantissa of long double on x86-64.
using Extended = Checked<long double>;
// Plain double arithmetic with the same fault rules.
using CheckedDouble = Checked<double>;

// Plain double loops that must vectorise are watched through the floating-point status
// flags instead, which each thread keeps for itself: a thread clears its flags before
// such a loop and raises, after it, the fault they hold; an infinity from a division by
// zero or an overflow makes later operations invalid, so those two are named first.
// Underflow and inexact results pass.
void ClearFaultFlags();
void RaiseFaultFlags();

}  // namespace mirtal
