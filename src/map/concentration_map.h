#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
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

// Grid nodes lie at whole multiples of the step: node (i, j) at ((i0 + i)·step, (j0 + j)·step),
// rows from south to north, i fastest.
struct MapGrid {
  double step = 5;
  int i0 = 0;
  int j0 = 0;
  int nx = 0;
  int ny = 0;

  double X(int i) const { return (i0 + i) * step; }
  double Y(int j) const { return (j0 + j) * step; }
  std::size_t Nodes() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny); }
};

inline constexpr double kMaxMapNodes = 4e6;

// The lowest isoline of a map, which its grid is made wide enough to hold.
struct LowestLine {
  double level = 0;  // mg/m³
  MapWeather weather;
  MapWind wind;
};

// The nodes over the plan (width × height m from the origin) and a margin beyond it of
// 2·Xm of the farthest-reaching source, rounded up to whole steps. With `lowest`, the
// margin is widened, in whole steps, until the sum of the plumes' axis concentrations
// falls below its level at each source's distance from every edge, so that level's
// lines close inside the grid, or until the grid holds kMaxMapNodes nodes. Nothing when
// even the least margin makes more than kMaxMapNodes nodes; `nodes` then says how many.
std::optional<MapGrid> GridOver(double width, double height, double step,
                                const std::vector<SourcePlume>& plumes, double* nodes = nullptr,
                                const LowestLine* lowest = nullptr);

// Shared with the thread that runs a map: it may stop the run and watch it go.
struct MapProgress {
  std::atomic<bool> cancel{false};
  std::atomic<std::size_t> done{0};  // blocks of nodes finished
  std::atomic<std::size_t> total{0};
};

struct ConcentrationField {
  MapGrid grid;
  std::vector<double> c;  // mg/m³ per node, in the grid's order
  bool cancelled = false;
  // The overall maximum: its node, and the first wind of the scan that gives it.
  double max = 0;
  std::size_t maxNode = 0;
  double maxDirection = 0;  // degrees the wind blows from
  double maxSpeed = 0;
};

// How much of the scan a map works: all of it, or all but the directions at each block of
// nodes that provably raise no node's best there. Both give the same figures to the bit.
enum class MapScan { kSkipping, kFull };

// The field of maximum ground-level concentrations over the winds of `wind`, summed
// over the sources, on `threads` threads (the caller's among them). A floating-point
// fault stops it with its usual message; a cancelled run returns with `cancelled` set.
ConcentrationField ComputeConcentrationMap(const std::vector<MapSource>& sources,
                                           const MapWeather& weather, const MapWind& wind,
                                           const MapGrid& grid, unsigned threads,
                                           MapProgress* progress = nullptr,
                                           MapScan scan = MapScan::kSkipping);

// The field between its nodes, linear along each axis; nothing outside the grid.
std::optional<double> FieldAt(const ConcentrationField& field, double x, double y);

}  // namespace mirtal
