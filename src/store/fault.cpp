#include "store/fault.h"

#include <cmath>

#if defined(MIRTAL_QUAD_MATH)
#include <quadmath.h>
#endif

namespace mirtal {

void RaiseFault(const char* message) { throw Error(message); }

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
