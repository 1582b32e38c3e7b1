#include "dispersion/dispersion.h"

#include <algorithm>
#include <cmath>

#include "core/fault.h"

namespace mirtal {
namespace {

// Each formula works in extended precision; every value it yields is kept as a double.
using X = Extended;

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// x to a whole power, without going through a logarithm, so a negative base is allowed.
X IntPower(X x, int exponent) {
  X r = x;
  for (int k = 1; k < exponent; ++k) r *= x;
  return r;
}

// Each boundary belongs to the branch below it.
double GroundLevelFactor(double r) {
  if (r <= 1) {
    return (X(3) * IntPower(r, 4) - X(8) * IntPower(r, 3) + X(6) * IntPower(r, 2)).ToDouble();
  }
  if (r <= 8) return (X(1.13L) / (X(0.13L) * IntPower(r, 2) + X(1))).ToDouble();
  return (X(r) / (X(3.58L) * IntPower(r, 2) - X(35.2L) * X(r) + X(120))).ToDouble();
}

// Pixel nearest to v, halves to the even neighbour; far-off values are pinned
// well outside the drawing area, where they are clipped anyway.
int NearestPixel(X v) {
  constexpr long double kFar = 1e9L;
  return static_cast<int>(std::clamp(std::nearbyint(v.value()), -kFar, kFar));
}

}  // namespace

DispersionResult ComputeSingleSource(const SourceParameters& source, double M, double Tv,
                                     double eta) {
  const X H = source.H;
  const X D = source.D;
  const X w0 = source.w0;
  const X Tg = source.Tg;
  const X A = source.A;
  const X F = source.F;

  const double V1 = (X(kPi) * D * D * w0 / X(4)).ToDouble();
  const double dT = (Tg - X(Tv)).ToDouble();
  const double f = (X(1000) * w0 * w0 * D / (H * H * X(dT))).ToDouble();
  const double vm = (X(0.65L) * Cbrt(X(V1) * X(dT) / H)).ToDouble();
  const double vmPrime = (X(1.3L) * w0 * D / H).ToDouble();
  const double fe = (X(800) * IntPower(vmPrime, 3)).ToDouble();
  const double fPrime = (fe < f && f < 100) ? fe : f;

  double m;
  if (f < 100) {
    m = (X(1) / (X(0.67L) + X(0.1L) * Sqrt(X(fPrime)) + X(0.34L) * Cbrt(X(fPrime)))).ToDouble();
  } else {
    m = (X(1.47L) / Cbrt(X(fPrime))).ToDouble();
  }

  double n;
  if (vm >= 2) {
    n = 1;
  } else if (vm >= 0.5) {
    n = (X(0.532L) * IntPower(vm, 2) - X(2.13L) * X(vm) + X(3.13L)).ToDouble();
  } else {
    n = (X(4.4L) * X(vm)).ToDouble();
  }

  // Under f < 100 the cube root is of f itself, except for the weakest lift, of fe.
  double d;
  if (f < 100) {
    if (vm <= 0.5) {
      d = (X(2.48L) * (X(1) + X(0.28L) * Cbrt(X(fe)))).ToDouble();
    } else if (vm <= 2) {
      d = (X(4.95L) * X(vm) * (X(1) + X(0.28L) * Cbrt(X(f)))).ToDouble();
    } else {
      d = (X(7) * Sqrt(X(vm)) * (X(1) + X(0.28L) * Cbrt(X(f)))).ToDouble();
    }
  } else {
    if (vmPrime <= 0.5) {
      d = X(5.7L).ToDouble();
    } else if (vmPrime <= 2) {
      d = (X(11.4L) * X(vmPrime)).ToDouble();
    } else {
      d = (X(16) * Sqrt(X(vmPrime))).ToDouble();
    }
  }

  const double Cm =
      (A * X(M) * F * X(m) * X(n) * X(eta) / (H * H * Cbrt(X(V1) * X(dT)))).ToDouble();
  const double Xm = ((X(5) - F) * X(d) * H / X(4)).ToDouble();

  DispersionResult result;
  for (int i = 0; i < kProfilePoints; ++i) {
    const double x = (X(kProfileStep) * X(i + 1)).ToDouble();
    const double r = (X(x) / X(Xm)).ToDouble();
    const double s1 = GroundLevelFactor(r);
    result.x[i] = x;
    result.s1[i] = s1;
    result.c[i] = (X(Cm) * X(s1)).ToDouble();
  }
  result.Cm = Cm;
  result.Xm = Xm;
  result.V1 = V1;
  result.dT = dT;
  result.f = f;
  result.vm = vm;
  result.vmPrime = vmPrime;
  result.fe = fe;
  result.fPrime = fPrime;
  result.m = m;
  result.n = n;
  result.d = d;
  return result;
}

DispersionResult ComputeDispersion(double M, double Tv, double eta) {
  return ComputeSingleSource(kSiteSource, M, Tv, eta);
}

std::vector<DotBox> ProfileDots(const DispersionResult& result) {
  std::vector<DotBox> dots;
  dots.reserve(kProfilePoints);
  const X Cm = result.Cm;
  for (int i = 0; i < kProfilePoints; ++i) {
    const X k = 4 * i;
    const int x1 = NearestPixel(X(result.x[i]) / X(100) + X(3) + k);
    const int y1 = NearestPixel(X(100) * Cm + X(3) - X(100) * X(result.c[i]));
    dots.push_back({x1, y1, x1 + 5, y1 + 5});
  }
  return dots;
}

}  // namespace mirtal
