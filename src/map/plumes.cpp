/*
 * Works out a source's plume at its dangerous wind speed and carries it over to the other speeds
 * of a scan. PlumeOf, ColdSource and AreaCellPlume give Cm, Xm and um; ScannedSpeeds lists the
 * speeds, PlumeAt rescales a plume to one of them, and HighestAxisBeyond bounds the result along
 * the axis. AreaLevels and AxesOf give a rectangle's division into cells and its directions. The
 * functions share no state, and results pass between them as plain doubles.
 */
#include "map/plumes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/fault.h"
#include "dispersion/dispersion.h"

namespace mirtal {

// Below f = 100 vm decides, from 100 on v′m. With f = 25 and vm = 3 the speed is 3·(1 + 0.12·5) =
// 4.8; with f = 100 and v′m = 3 it is 6.6.
double DangerousSpeed(double f, double vm, double vmPrime) {
  if (f < 100) {
    if (vm <= 0.5) return 0.5;
    if (vm <= 2) return vm;
    return (CheckedDouble(vm) * (CheckedDouble(1) + CheckedDouble(0.12) * Sqrt(CheckedDouble(f))))
        .value();
  }
  if (vmPrime <= 0.5) return 0.5;
  if (vmPrime <= 2) return vmPrime;
  return (CheckedDouble(2.2) * CheckedDouble(vmPrime)).value();
}

// The two branches meet at k = 1, where both give 1: the plume is strongest at the dangerous
// speed. At k = 2 the share is 6/8 = 0.75.
double ConcentrationRatio(double k) {
  const CheckedDouble K = k;
  if (k <= 1) {
    return (CheckedDouble(0.67) * K + CheckedDouble(1.67) * K * K - CheckedDouble(1.34) * K * K * K)
        .value();
  }
  return (CheckedDouble(3) * K / (CheckedDouble(2) * K * K - K + CheckedDouble(2))).value();
}

double DistanceRatio(double k) {
  if (k <= 0.25) return 3;
  if (k <= 1) {
    const CheckedDouble a = CheckedDouble(1) - CheckedDouble(k);
    return (CheckedDouble(8.43) * a * a * a * a * a + CheckedDouble(1)).value();
  }
  return (CheckedDouble(0.32) * CheckedDouble(k) + CheckedDouble(0.68)).value();
}

SourcePlume PlumeOf(const MapSource& source, const MapWeather& weather) {
  const SourceParameters parameters{source.H, source.D, source.w0, source.Tg, weather.A, weather.F};
  const DispersionResult r = ComputeSingleSource(parameters, source.M, weather.Tv, weather.eta);
  return {source.X, source.Y, r.Cm, r.Xm, DangerousSpeed(r.f, r.vm, r.vmPrime)};
}

namespace {

using X = Extended;

constexpr long double kPi = 3.14159265358979323846264338327950288L;
constexpr double kFarthestCellShare = 1.0 / 32;  // of the node's distance, for the coarser cells

// H^(a/b) like every other power, e^((a/b)·ln H) with a/b the nearest extended value.
X PowerOf(X H, int a, int b) { return Power(H, X(a) / X(b)); }

// d of the cold forms by the band of v′m, as the hot case takes it when f ≥ 100.
double ColdD(double vmPrime) {
  if (vmPrime <= 0.5) return X(5.7L).ToDouble();
  if (vmPrime <= 2) return (X(11.4L) * X(vmPrime)).ToDouble();
  return (X(16) * Sqrt(X(vmPrime))).ToDouble();
}

// With F = 1 the first factor over 4 is 1 and Xm is d·H; with F = 3 it is half of that.
double XmOf(double F, double d, double H) {
  return ((X(5) - X(F)) * X(d) * X(H) / X(4)).ToDouble();
}

}  // namespace

// For D = 0.5, w0 = 8 and H = 8, v′m is 1.3·8·0.5/8 = 0.65, so n ≈ 1.97, d = 7.41 and, with F = 1,
// Xm = 59.28 m. Later steps use the values already rounded to double.
ColdSourceValues ColdSource(double H, double D, double w0, double M, const MapWeather& weather) {
  ColdSourceValues v;
  const X A = weather.A, F = weather.F, eta = weather.eta;
  v.V1 = (X(kPi) * X(D) * X(D) * X(w0) / X(4)).ToDouble();
  v.vmPrime = (X(1.3L) * X(w0) * X(D) / X(H)).ToDouble();
  v.veryLowSpeed = v.vmPrime < 0.5;
  if (v.veryLowSpeed) {
    v.Cm = (A * X(M) * F * X(0.9L) * eta / PowerOf(H, 7, 3)).ToDouble();
  } else {
    v.n = v.vmPrime >= 2 ? 1
                         : (X(0.532L) * X(v.vmPrime) * X(v.vmPrime) - X(2.13L) * X(v.vmPrime) +
                            X(3.13L))
                               .ToDouble();
    v.K = (X(D) / (X(8) * X(v.V1))).ToDouble();
    v.Cm = (A * X(M) * F * X(v.n) * eta * X(v.K) / PowerOf(H, 4, 3)).ToDouble();
  }
  v.d = ColdD(v.vmPrime);
  v.Xm = XmOf(weather.F, v.d, H);
  // f = 100 selects the cold branch, which does not look at vm, so 0 can stand there.
  v.um = DangerousSpeed(100, 0, v.vmPrime);
  return v;
}

// X and Y stay 0; the plume is not placed here.
SourcePlume AreaCellPlume(double H, double M, const MapWeather& weather) {
  const X A = weather.A, F = weather.F, eta = weather.eta;
  SourcePlume p;
  p.Cm = (X(0.9L) * A * X(M) * F * eta / PowerOf(H, 7, 3)).ToDouble();
  p.Xm = XmOf(weather.F, X(5.7L).ToDouble(), H);
  p.um = 0.5;
  return p;
}

std::vector<AreaLevel> AreaLevels(double length, double width, double H, double F,
                                  int refinement) {
  // H must be above 0 and F below 5, as this length is a divisor. For H = 2, F = 1 and a square of
  // 20 m it is 2.85 m, which gives 8 cells a side, then 4, 2 and 1, beginning at 0, 160, 320 and
  // 640 m.
  const double finest = XmOf(F, X(5.7L).ToDouble(), H) / 4;
  int along = std::max(1, static_cast<int>(std::ceil(length / finest)));
  int across = std::max(1, static_cast<int>(std::ceil(width / finest)));
  std::vector<AreaLevel> levels;
  for (;;) {
    const double cell = std::max(length / along, width / across);
    levels.push_back({along * refinement, across * refinement,
                      levels.empty() ? 0.0 : cell / kFarthestCellShare});
    if (along == 1 && across == 1) return levels;
    along = (along + 1) / 2;
    across = (across + 1) / 2;
  }
}

void SinCosDegrees(double degrees, double* s, double* c) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360;
  // 360 can still turn up: a tiny negative remainder plus 360 rounds to it. The quarters are set
  // by hand because sin and cos of a rounded π leave about 1e-16 in place of 0.
  if (a == 0 || a == 360) {
    *s = 0;
    *c = 1;
  } else if (a == 90) {
    *s = 1;
    *c = 0;
  } else if (a == 180) {
    *s = 0;
    *c = -1;
  } else if (a == 270) {
    *s = -1;
    *c = 0;
  } else {
    const double r = a * (std::numbers::pi / 180);
    *s = std::sin(r);
    *c = std::cos(r);
  }
}

// A turn of 90 degrees sends the length south, (0, −1), and the width east, (1, 0).
AreaAxes AxesOf(double rotation) {
  double s, c;
  SinCosDegrees(rotation, &s, &c);
  return {c, -s, s, c};
}

std::vector<double> ScannedSpeeds(const std::vector<SourcePlume>& plumes, const MapWind& wind) {
  // A given speed is used as it is, even above u*.
  if (wind.speed) return {*wind.speed};
  std::vector<double> speeds;
  // Multiplying by i keeps the steps exact, so a um equal to a step is dropped as a duplicate. u*
  // must be at least 0.5, or the clamp below has its bounds crossed.
  for (int i = 1; 0.5 * i <= wind.uStar; ++i) speeds.push_back(0.5 * i);
  for (const SourcePlume& p : plumes) speeds.push_back(std::clamp(p.um, 0.5, wind.uStar));
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

// The distance is kept inverted so that ξ costs the callers a multiplication. um and Xm are
// divisors here and must not be 0.
PlumeAtSpeed PlumeAt(const SourcePlume& plume, double u) {
  const double k = (CheckedDouble(u) / CheckedDouble(plume.um)).value();
  const double Cmu = (CheckedDouble(ConcentrationRatio(k)) * CheckedDouble(plume.Cm)).value();
  const double Xmu = (CheckedDouble(DistanceRatio(k)) * CheckedDouble(plume.Xm)).value();
  return {Cmu, (CheckedDouble(1) / CheckedDouble(Xmu)).value()};
}

FarAxisFactor FarAxisFactorFor(double F) {
  if (F <= 1.5) return {1, 0, 3.58, -35.2, 120};
  return {0, 1, 0.1, 2.47, -17.8};
}

// The pieces meet at 1 for ξ = 1, the peak. At ξ = 8 the middle one gives 0.121 and the far ones
// 0.118 or 0.120, a small step down.
double AxisFactor(double xi, const FarAxisFactor& far) {
  if (xi <= 1) return ((3 * xi - 8) * xi + 6) * xi * xi;
  if (xi <= 8) return 1.13 / (0.13 * xi * xi + 1);
  return (far.a * xi + far.b) / ((far.c * xi + far.d) * xi + far.e);
}

double HighestAxisBeyond(const PlumeAtSpeed* speeds, std::size_t count, double distance,
                         const FarAxisFactor& far) {
  double highest = 0;
  for (std::size_t u = 0; u < count; ++u) {
    // Nearer than Xmu the peak still lies ahead, so ξ is raised to 1 and the whole Cmu counts: 50
    // m with Xmu = 100 m gives 0.5, taken as 1. With no speeds the result is 0.
    const double xi = std::max(distance * speeds[u].inverseXmu, 1.0);
    highest = std::max(highest, speeds[u].Cmu * AxisFactor(xi, far));
  }
  return highest;
}

}  // namespace mirtal
