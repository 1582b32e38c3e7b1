#include "map/map_grid.h"

#include <algorithm>
#include <cmath>

namespace mirtal {
namespace {

// The highest concentration that the axes of the plumes, at any speed of the scan, add up to
// at `distances[k]` from source k or farther.
double AxisSumBeyond(const std::vector<SourcePlume>& plumes, const MapWeather& weather,
                     const std::vector<double>& speeds, const std::vector<double>& distances) {
  const FarAxisFactor far = FarAxisFactorFor(weather.F);
  std::vector<PlumeAtSpeed> atSpeeds(speeds.size());
  double sum = 0;
  for (std::size_t k = 0; k < plumes.size(); ++k) {
    for (std::size_t u = 0; u < speeds.size(); ++u) atSpeeds[u] = PlumeAt(plumes[k], speeds[u]);
    sum += HighestAxisBeyond(atSpeeds.data(), atSpeeds.size(), distances[k], far);
  }
  return sum;
}

}  // namespace

std::optional<MapGrid> GridOver(double width, double height, double step,
                                const std::vector<SourcePlume>& plumes, double* nodes,
                                const LowestLine* lowest) {
  double reach = 0;
  for (const SourcePlume& p : plumes) reach = std::max(reach, 2 * p.Xm);
  const double least = std::ceil(reach / step);
  const double across = std::ceil(width / step);
  const double up = std::ceil(height / step);
  auto count = [&](double margin) { return (across + 2 * margin + 1) * (up + 2 * margin + 1); };
  if (nodes) *nodes = count(least);
  if (!(count(least) <= kMaxMapNodes)) return std::nullopt;

  double margin = least;
  if (lowest && !plumes.empty()) {
    // The widest margin within the node limit: (2·margin + 1)² alone is at most 4·10⁶.
    double most = least;
    for (double hi = std::max(least, 1000.0); most < hi;) {
      const double mid = std::ceil((most + hi) / 2);
      if (count(mid) <= kMaxMapNodes) most = mid;
      else hi = mid - 1;
    }
    const std::vector<double> speeds = ScannedSpeeds(plumes, lowest->wind);
    // Whether the level stays below at every edge of a grid with this margin: the
    // distance from each source to an edge is at least that across or up to its line.
    std::vector<double> distances(plumes.size());
    auto closes = [&](double m) {
      const double west = -m * step;
      const double south = -m * step;
      const double east = (across + m) * step;
      const double north = (up + m) * step;
      for (int edge = 0; edge < 4; ++edge) {
        for (std::size_t k = 0; k < plumes.size(); ++k) {
          const double X = plumes[k].X;
          const double Y = plumes[k].Y;
          const double d = edge == 0   ? X - west
                           : edge == 1 ? east - X
                           : edge == 2 ? Y - south
                                       : north - Y;
          distances[k] = std::max(d, 0.0);
        }
        if (!(AxisSumBeyond(plumes, lowest->weather, speeds, distances) < lowest->level))
          return false;
      }
      return true;
    };
    if (!closes(least)) {
      double lo = least;  // lines still open
      double hi = most;
      if (closes(most)) {
        while (hi - lo > 1) {
          const double mid = std::floor((lo + hi) / 2);
          (closes(mid) ? hi : lo) = mid;
        }
      }
      margin = hi;
    }
  }
  MapGrid g;
  g.step = step;
  g.i0 = -static_cast<int>(margin);
  g.j0 = -static_cast<int>(margin);
  g.nx = static_cast<int>(across + 2 * margin + 1);
  g.ny = static_cast<int>(up + 2 * margin + 1);
  return g;
}

}  // namespace mirtal
