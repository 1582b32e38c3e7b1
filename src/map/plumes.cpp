#include "map/plumes.h"

#include <algorithm>

#include "core/fault.h"
#include "dispersion/dispersion.h"

namespace mirtal {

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

std::vector<double> ScannedSpeeds(const std::vector<SourcePlume>& plumes, const MapWind& wind) {
  if (wind.speed) return {*wind.speed};
  std::vector<double> speeds;
  for (int i = 1; 0.5 * i <= wind.uStar; ++i) speeds.push_back(0.5 * i);
  for (const SourcePlume& p : plumes) speeds.push_back(std::clamp(p.um, 0.5, wind.uStar));
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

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

double AxisFactor(double xi, const FarAxisFactor& far) {
  if (xi <= 1) return ((3 * xi - 8) * xi + 6) * xi * xi;
  if (xi <= 8) return 1.13 / (0.13 * xi * xi + 1);
  return (far.a * xi + far.b) / ((far.c * xi + far.d) * xi + far.e);
}

double HighestAxisBeyond(const PlumeAtSpeed* speeds, std::size_t count, double distance,
                         const FarAxisFactor& far) {
  double highest = 0;
  for (std::size_t u = 0; u < count; ++u) {
    const double xi = std::max(distance * speeds[u].inverseXmu, 1.0);
    highest = std::max(highest, speeds[u].Cmu * AxisFactor(xi, far));
  }
  return highest;
}

}  // namespace mirtal
