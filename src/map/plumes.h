#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace mirtal {

// One point source of the map, with its emission of the chosen pollutant.
struct MapSource {
  double X = 0;  // m to the east of the plan's lower-left corner
  double Y = 0;  // m to the north of it
  double H = 0;
  double D = 0;
  double w0 = 0;
  double Tg = 0;
  double M = 0;  // g/s
};

// The weather common to every source.
struct MapWeather {
  double Tv = 20;  // air temperature, °C
  double A = 200;  // temperature stratification coefficient
  double eta = 1;  // terrain coefficient
  double F = 1;    // settling coefficient
};

// Which winds are scanned: every direction and the dangerous speeds unless one is given.
struct MapWind {
  std::optional<double> direction;  // degrees the wind blows from, 0 = north, clockwise
  std::optional<double> speed;      // m/s
  double uStar = 7;                 // the highest speed of the scan, m/s
};

// A source under the common weather, as the single-source formulas give it.
struct SourcePlume {
  double X = 0;
  double Y = 0;
  double Cm = 0;  // maximum ground-level concentration at the dangerous speed, mg/m³
  double Xm = 0;  // its distance, m
  double um = 0;  // the dangerous wind speed, m/s
};

// Fails with the arithmetic fault of the single-source formulas (Tg ≤ Tv).
SourcePlume PlumeOf(const MapSource& source, const MapWeather& weather);

// The dangerous wind speed from the source's f, vm and v′m.
double DangerousSpeed(double f, double vm, double vmPrime);

// The shares of Cm and Xm at the speed ratio k = u / um.
double ConcentrationRatio(double k);  // r
double DistanceRatio(double k);       // p

// The wind speeds a map scans, ascending: the steps of 0.5 m/s up to u* with each
// source's um pinned into [0.5, u*], or the one fixed speed.
std::vector<double> ScannedSpeeds(const std::vector<SourcePlume>& plumes, const MapWind& wind);

// What one speed u of the scan makes of one source's plume.
struct PlumeAtSpeed {
  double Cmu;         // r·Cm, mg/m³
  double inverseXmu;  // 1 / (p·Xm), 1/m
};

PlumeAtSpeed PlumeAt(const SourcePlume& plume, double u);

// Beyond ξ = 8 the axis factor is (a·ξ + b) / ((c·ξ + d)·ξ + e), by the settling coefficient.
struct FarAxisFactor {
  double a, b, c, d, e;
};

FarAxisFactor FarAxisFactorFor(double F);

// The axis factor s1 at ξ = x / Xmu, one node at a time. The vector loops of the map
// work the same formula in an order of their own; this one serves the bounds, which
// leave room for rounding.
double AxisFactor(double xi, const FarAxisFactor& far);

// The highest axis term s1·Cmu of one source over its plumes at each speed, at
// `distance` or farther. Each axis rises up to Xmu and falls beyond it, so that is at the
// distance or at Xmu.
double HighestAxisBeyond(const PlumeAtSpeed* speeds, std::size_t count, double distance,
                         const FarAxisFactor& far);

}  // namespace mirtal
