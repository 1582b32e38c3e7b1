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

}  // namespace mirtal
