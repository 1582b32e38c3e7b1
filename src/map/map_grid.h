#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "map/plumes.h"

namespace mirtal {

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
// An area source is worked as point sources at the centres of its finest subdivision, cells
// a quarter of a sub-source's Xm long, which a low source of heavy dust makes small; a
// rectangle may be split into at most this many, which a few hundred metres at 2 m make.
inline constexpr double kMostAreaCells = 10000;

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

// One field's lowest isoline for GridOverFields: the plumes that make the field, each
// with the field's coefficient in Cm and how far its cells reach from its place.
struct FieldReach {
  std::vector<SourcePlume> plumes;
  std::vector<double> extents;  // m, one per plume
  double level = 0;             // in the field's units
};

// GridOver with the lowest line of every field: the margin is widened until each field's
// lowest level closes, `least` giving the least margin's plumes.
std::optional<MapGrid> GridOverFields(double width, double height, double step,
                                      const std::vector<SourcePlume>& least,
                                      const std::vector<FieldReach>& fields,
                                      const MapWeather& weather, const MapWind& wind,
                                      double* nodes = nullptr);

struct SiteMapRequest;

// The usual grid of a site's map over a plan of width × height m: `step` apart, over the
// plan and a margin wide enough for the lowest level (a share of the ПДК) of every
// pollutant and group to close, within kMaxMapNodes nodes; the request's grid is not used.
// Nothing when even the least margin makes too many nodes; `nodes` then says how many.
std::optional<MapGrid> SiteGrid(const SiteMapRequest& request, double width, double height,
                                double step, double lowestShare, double* nodes = nullptr);

}  // namespace mirtal
