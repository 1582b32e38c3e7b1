#include "store/fault.h"

#include <cfenv>
#include <cmath>

#if defined(MIRTAL_QUAD_MATH)
#include <quadmath.h>
#endif

namespace mirtal {

void RaiseFault(const char* message) { throw Error(message); }

void ClearFaultFlags() { std::feclearexcept(FE_ALL_EXCEPT); }

void RaiseFaultFlags() {
  const int flags = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  if (flags == 0) return;
  std::feclearexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  if (flags & FE_DIVBYZERO) RaiseFault(kDivisionByZero);
  if (flags & FE_OVERFLOW) RaiseFault(kOverflow);
  RaiseFault(kInvalidOperation);
}

// Worked in quadruple precision (113-bit mantissa) and rounded once to extended.
#if defined(MIRTAL_QUAD_MATH)
long double NearestLn(long double x) {
  return static_cast<long double>(logq(static_cast<__float128>(x)));
}
long double NearestExp(long double x) {
  return static_cast<long double>(expq(static_cast<__float128>(x)));
}
#else
long double NearestLn(long double x) { return std::log(x); }
long double NearestExp(long double x) { return std::exp(x); }
#endif

}  // namespace mirtal
