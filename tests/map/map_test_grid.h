#pragma once

#include <cmath>
#include <cstddef>

#include "map/map_grid.h"

namespace mirtal::test {

// A grid of nx × ny nodes `step` apart, its first node at (i0·step, j0·step).
inline MapGrid Grid(double step, int i0, int nx, int j0, int ny) {
  MapGrid g;
  g.step = step;
  g.i0 = i0;
  g.j0 = j0;
  g.nx = nx;
  g.ny = ny;
  return g;
}

// The place in the grid's order of the node lying at (x, y) m.
inline std::size_t NodeOf(const MapGrid& g, double x, double y) {
  const int i = static_cast<int>(std::lround(x / g.step)) - g.i0;
  const int j = static_cast<int>(std::lround(y / g.step)) - g.j0;
  return static_cast<std::size_t>(j) * g.nx + i;
}

}  // namespace mirtal::test
