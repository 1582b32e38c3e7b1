#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

#include "map/map_grid.h"
#include "map/plumes.h"

namespace mirtal {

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
