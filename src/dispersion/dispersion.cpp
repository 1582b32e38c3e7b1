#include "dispersion/dispersion.h"

#include <algorithm>
#include <cmath>

#include "store/fault.h"

namespace mirtal {
namespace {

using Real = CheckedDouble;

// x to a whole power, without going through a logarithm, so a negative base is allowed.
Real IntPower(Real x, int exponent) {
  const double r = std::pow(x.value(), exponent);
  if (std::isinf(r)) RaiseFault(kOverflow);
  return Real(r);
}

// Each boundary belongs to the branch below it.
Real GroundLevelFactor(Real r) {
  if (r <= Real(1)) {
    return Real(3) * IntPower(r, 4) - Real(8) * IntPower(r, 3) + Real(6) * IntPower(r, 2);
  }
  if (r <= Real(8)) return Real(1.13) / (Real(0.13) * IntPower(r, 2) + Real(1));
  return r / (Real(3.58) * IntPower(r, 2) - Real(35.2) * r + Real(120));
}

// Pixel nearest to v, halves to the even neighbour; far-off values are pinned
// well outside the drawing area, where they are clipped anyway.
int NearestPixel(Real v) {
  constexpr double kFar = 1e9;
  return static_cast<int>(std::clamp(std::nearbyint(v.value()), -kFar, kFar));
}

}  // namespace

DispersionResult ComputeSingleSource(const SourceParameters& source, double M, double Tv,
                                     double eta) {
  const Real H = source.H;
  const Real D = source.D;
  const Real w0 = source.w0;
  const Real Tg = source.Tg;
  const Real A = source.A;
  const Real F = source.F;
  const Real pi = M_PI;

  const Real V1 = pi * D * D * w0 / Real(4);
  const Real dT = Tg - Real(Tv);
  const Real f = Real(1000) * w0 * w0 * D / (H * H * dT);
  const Real vm = Real(0.65) * Cbrt(V1 * dT / H);
  const Real vmPrime = Real(1.3) * w0 * D / H;
  const Real fe = Real(800) * IntPower(vmPrime, 3);
  const Real fPrime = (fe < f && f < Real(100)) ? fe : f;

  Real m;
  if (f < Real(100)) {
    m = Real(1) / (Real(0.67) + Real(0.1) * Sqrt(fPrime) + Real(0.34) * Cbrt(fPrime));
  } else {
    m = Real(1.47) / Cbrt(fPrime);
  }

  Real n;
  if (vm >= Real(2)) {
    n = Real(1);
  } else if (vm >= Real(0.5)) {
    n = Real(0.532) * IntPower(vm, 2) - Real(2.13) * vm + Real(3.13);
  } else {
    n = Real(4.4) * vm;
  }

  // Under f < 100 the cube root is of f itself, except for the weakest lift, of fe.
  Real d;
  if (f < Real(100)) {
    if (vm <= Real(0.5)) {
      d = Real(2.48) * (Real(1) + Real(0.28) * Cbrt(fe));
    } else if (vm <= Real(2)) {
      d = Real(4.95) * vm * (Real(1) + Real(0.28) * Cbrt(f));
    } else {
      d = Real(7) * Sqrt(vm) * (Real(1) + Real(0.28) * Cbrt(f));
    }
  } else {
    if (vmPrime <= Real(0.5)) {
      d = Real(5.7);
    } else if (vmPrime <= Real(2)) {
      d = Real(11.4) * vmPrime;
    } else {
      d = Real(16) * Sqrt(vmPrime);
    }
  }

  const Real Cm = A * Real(M) * F * m * n * Real(eta) / (H * H * Cbrt(V1 * dT));
  const Real Xm = (Real(5) - F) * d * H / Real(4);

  DispersionResult result;
  for (int i = 0; i < kProfilePoints; ++i) {
    const Real x = Real(kProfileStep) * Real(i + 1);
    const Real s1 = GroundLevelFactor(x / Xm);
    result.x[i] = x.value();
    result.s1[i] = s1.value();
    result.c[i] = (Cm * s1).value();
  }
  result.Cm = Cm.value();
  result.Xm = Xm.value();
  result.V1 = V1.value();
  result.dT = dT.value();
  result.f = f.value();
  result.vm = vm.value();
  result.vmPrime = vmPrime.value();
  result.fe = fe.value();
  result.fPrime = fPrime.value();
  result.m = m.value();
  result.n = n.value();
  result.d = d.value();
  return result;
}

DispersionResult ComputeDispersion(double M, double Tv, double eta) {
  return ComputeSingleSource(kSiteSource, M, Tv, eta);
}

std::vector<DotBox> ProfileDots(const DispersionResult& result) {
  std::vector<DotBox> dots;
  dots.reserve(kProfilePoints);
  const Real Cm = result.Cm;
  for (int i = 0; i < kProfilePoints; ++i) {
    const Real k = Real(4 * i);
    const int x1 = NearestPixel(Real(result.x[i]) / Real(100) + Real(3) + k);
    const int y1 = NearestPixel(Real(100) * Cm + Real(3) - Real(100) * Real(result.c[i]));
    dots.push_back({x1, y1, x1 + 5, y1 + 5});
  }
  return dots;
}

}  // namespace mirtal
