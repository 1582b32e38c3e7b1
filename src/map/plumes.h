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

// The highest wind speed a map scans, m/s: every half metre a second up to u* has its rows.
inline constexpr double kMaxMapSpeed = 50;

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

// The named values of a cold point source (H, D, w0) emitting M g/s, each kept as a double.
struct ColdSourceValues {
  double V1 = 0;       // m³/s
  double vmPrime = 0;  // v′m
  double n = 0;        // of v′m; not used below v′m = 0,5
  double K = 0;        // D / (8·V1); not used below v′m = 0,5
  double d = 0;
  double Cm = 0;
  double Xm = 0;
  double um = 0;
  bool veryLowSpeed = false;  // v′m < 0,5: Cm = A·M·F·m′·η / H^(7/3), m′ = 0,9
};

ColdSourceValues ColdSource(double H, double D, double w0, double M, const MapWeather& weather);

// One sub-source of an area source at height H emitting M g/s: the very-low-speed form,
// Cm = 0,9·A·M·F·η / H^(7/3), Xm = (5 − F)/4·5,7·H, um = 0,5.
SourcePlume AreaCellPlume(double H, double M, const MapWeather& weather);

// An area source's subdivision, which depends on how far a node lies from the rectangle.
// The finest has cells no longer than Xm/4 of a sub-source; each next one halves the
// count along and across (rounding up) until one cell is left, and a node takes the
// coarsest whose longer cell side is at most 1/32 of its distance from the rectangle. Each
// halving of the cells changes no node by more than 1 % (the tests show it on the default
// site), and most of a map's nodes then see a few cells.
struct AreaLevel {
  int along = 1;   // cells along the length
  int across = 1;  // and across it
  double from = 0;  // m from the rectangle, where the level begins
};

// `refinement` cells in place of each (2: every side halved), at the same distances.
std::vector<AreaLevel> AreaLevels(double length, double width, double H, double F,
                                  int refinement = 1);

// The length and width directions of a rectangle turned `rotation` degrees clockwise from
// the east: (ax, ay) along the length, (bx, by) across it.
struct AreaAxes {
  double ax, ay, bx, by;
};

AreaAxes AxesOf(double rotation);

// The sine and cosine of an angle in degrees, exact at the four quarters.
void SinCosDegrees(double degrees, double* s, double* c);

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
