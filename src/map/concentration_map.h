#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "map/map_grid.h"
#include "map/map_model.h"
#include "map/plan.h"
#include "map/plumes.h"

namespace mirtal {

// Shared with the thread that runs a map: it may stop the run and watch it go.
struct MapProgress {
  std::atomic<bool> cancel{false};
  std::atomic<std::size_t> done{0};  // blocks of nodes finished
  std::atomic<std::size_t> total{0};
};

// How much of the scan a map works: all of it, or all but the winds at each block of nodes
// that provably raise no node's figure there. Both give the same figures to the bit.
enum class MapScan { kSkipping, kFull };

// How a run is worked, beyond its request.
struct MapScanOptions {
  MapScan scan = MapScan::kSkipping;
  int areaRefinement = 1;  // each cell of every area level split this many times each way
  int vectorWidth = 0;     // nodes to a vector: 2, 4 or 8 where the processor has it; 0 the widest
};

// What is wrong with a request, in one message naming the source, group or setting, or
// nothing when a map can be calculated from it.
std::optional<std::string> SiteMapProblem(const SiteMapRequest& request);

// The map of the site: the field of every emitted pollutant and every group over the winds
// of the request, each node's figure the largest over the winds of the sum over the
// sources, and each field's maximum with its wind; worked on `threads` threads (the
// caller's among them). Fails with SiteMapProblem's message for a request it cannot
// calculate; a floating-point fault stops it with its usual message; a cancelled run
// returns with `cancelled` set.
SiteMap ComputeSiteMap(const SiteMapRequest& request, unsigned threads,
                       MapProgress* progress = nullptr, const MapScanOptions& options = {});

// One point's figures of every field of a map, in the order of its fields (the pollutants by
// their numbers, then the groups): each the largest over the map's winds and speeds, with
// the first of them that gives it, and each source's own part at that wind.
struct PointFigures {
  std::vector<double> value;  // mg/m³; a group's is a share of the ПДК
  std::vector<double> direction;  // degrees the wind blows from
  std::vector<double> speed;      // m/s
  // Per field, per source of the request: its c (a group's: the sum of its members' c / ПДК)
  // at that wind and speed. They add up to `value` to within the rounding of the merged
  // sources' sums.
  std::vector<std::vector<double>> parts;
};

// The figures at arbitrary points of the plan by the full scan of ComputeSiteMap over the
// same winds and speeds, on `threads` threads: at a node of the grid, the node's figure and
// wind to the bit; a point off the grid is worked all the same. Fails as ComputeSiteMap does.
std::vector<PointFigures> ComputePointFigures(const SiteMapRequest& request,
                                              std::span<const PlanPoint> points,
                                              unsigned threads);

// One pollutant's field of hot point sources, as the window asks for it until it calculates
// the whole site.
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

// A hot point source of the site emitting the M of `source` of one pollutant.
SiteSource HotSiteSource(const MapSource& source, int pollutant);

// ComputeSiteMap of hot point sources emitting one pollutant, whose ПДК does not matter.
// A source whose gas is no warmer than the air fails with the single-source formulas'
// arithmetic fault.
ConcentrationField ComputeConcentrationMap(const std::vector<MapSource>& sources,
                                           const MapWeather& weather, const MapWind& wind,
                                           const MapGrid& grid, unsigned threads,
                                           MapProgress* progress = nullptr,
                                           MapScan scan = MapScan::kSkipping);

// The field between its nodes, linear along each axis; nothing outside the grid.
std::optional<double> FieldAt(const ConcentrationField& field, double x, double y);
// The same of any field's node values `c` over `grid`.
std::optional<double> FieldAt(const MapGrid& grid, std::span<const double> c, double x, double y);

}  // namespace mirtal
