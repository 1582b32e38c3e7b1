#pragma once

#include <span>
#include <vector>

#include "map/concentration_map.h"
#include "map/plan.h"

namespace mirtal {

// The isoline of `level` over the node values `c` of `grid`, by marching squares with the
// values taken as linear along each cell's edges. A node at the level counts as above it;
// a cell whose opposite corners lie on opposite sides is split by its centre value (the
// mean of its corners), so the lines of two levels never cross. A closed line repeats its
// first point at its end; an open one ends on the grid's border.
std::vector<Polyline> TraceContour(const MapGrid& grid, std::span<const double> c, double level);

}  // namespace mirtal
