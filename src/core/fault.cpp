#include "core/fault.h"

#include <cfenv>
#include <cmath>

#if defined(MIRTAL_QUAD_MATH)
#include <quadmath.h>

#include "core/shared_library.h"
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
namespace {

// GCC's quadruple-precision library is loaded at the first logarithm or exponential,
// which no window works out before the user asks: start-up does without it.
struct QuadMath {
  using Function = __float128 (*)(__float128);
  SharedLibrary library{MIRTAL_QUAD_MATH};
  Function log = reinterpret_cast<Function>(library.Symbol("logq"));
  Function exp = reinterpret_cast<Function>(library.Symbol("expq"));
};

const QuadMath& Quad() {
  static const QuadMath quad;
  if (!quad.log || !quad.exp)
    throw Error("Cannot load " MIRTAL_QUAD_MATH ": " + quad.library.Problem());
  return quad;
}

}  // namespace

long double NearestLn(long double x) {
  return static_cast<long double>(Quad().log(static_cast<__float128>(x)));
}
long double NearestExp(long double x) {
  return static_cast<long double>(Quad().exp(static_cast<__float128>(x)));
}
#else
long double NearestLn(long double x) { return std::log(x); }
long double NearestExp(long double x) { return std::exp(x); }
#endif

}  // namespace mirtal
