/*
 * Chooses the grid of nodes a map is calculated on: the plan plus a margin wide enough for the
 * lowest isolines to close inside it. GridOver and SiteGrid both reduce their sources to plumes
 * and fields and leave the sizing to GridOverFields. That starts from the least margin, finds the
 * widest one the node limit allows, and searches between them, using AxisSumBeyond as an upper
 * estimate of what can still be found at an edge.
 */
#include "map/map_grid.h"

#include <algorithm>
#include <cmath>

#include "map/map_model.h"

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
    // Each source gives its highest value over all the speeds separately, so the sum is an upper
    // estimate even where two sources peak at different winds.
    sum += HighestAxisBeyond(atSpeeds.data(), atSpeeds.size(), distances[k], far);
  }
  return sum;
}

}  // namespace

std::optional<MapGrid> GridOver(double width, double height, double step,
                                const std::vector<SourcePlume>& plumes, double* nodes,
                                const LowestLine* lowest) {
  std::vector<FieldReach> fields;
  // Without a lowest line or without plumes the list stays empty, and GridOverFields keeps the
  // least margin. The extents are 0, as the plumes here stand for points.
  if (lowest && !plumes.empty())
    fields.push_back({plumes, std::vector<double>(plumes.size(), 0.0), lowest->level});
  return GridOverFields(width, height, step, plumes, fields, lowest ? lowest->weather : MapWeather{},
                        lowest ? lowest->wind : MapWind{}, nodes);
}

std::optional<MapGrid> GridOverFields(double width, double height, double step,
                                      const std::vector<SourcePlume>& plumes,
                                      const std::vector<FieldReach>& fields,
                                      const MapWeather& weather, const MapWind& wind,
                                      double* nodes) {
  double reach = 0;
  for (const SourcePlume& p : plumes) reach = std::max(reach, 2 * p.Xm);
  // Margins are counted in whole steps: an Xm of 57 m at a step of 5 m gives ceil(114 / 5) = 23.
  const double least = std::ceil(reach / step);
  const double across = std::ceil(width / step);
  const double up = std::ceil(height / step);
  // Both ends of a side carry a node, hence the + 1. A plan of 500 × 300 m at 5 m with a margin of
  // 23 has 147 × 107 = 15729 nodes.
  auto count = [&](double margin) { return (across + 2 * margin + 1) * (up + 2 * margin + 1); };
  if (nodes) *nodes = count(least);
  // The count stays a double until it is known to fit, which keeps the casts to int below in
  // range. The negated comparison also turns away a NaN.
  if (!(count(least) <= kMaxMapNodes)) return std::nullopt;

  double margin = least;
  if (!fields.empty()) {
    // The widest margin within the node limit: (2·margin + 1)² alone is at most 4·10⁶.
    double most = least;
    // Bisection in which `most` is a margin known to fit. A margin of 1000 already makes 2001²
    // nodes, over the limit, so it serves as the upper end; `mid` is rounded up so that the
    // interval shrinks when it is down to two neighbours.
    for (double hi = std::max(least, 1000.0); most < hi;) {
      const double mid = std::ceil((most + hi) / 2);
      if (count(mid) <= kMaxMapNodes) most = mid;
      else hi = mid - 1;
    }
    const std::vector<double> speeds = ScannedSpeeds(plumes, wind);
    // Whether every level stays below at every edge of a grid with this margin: the
    // distance from each source to an edge is at least that across or up to its line.
    auto closes = [&](double m) {
      const double west = -m * step;
      const double south = -m * step;
      const double east = (across + m) * step;
      const double north = (up + m) * step;
      for (const FieldReach& field : fields) {
        std::vector<double> distances(field.plumes.size());
        for (int edge = 0; edge < 4; ++edge) {
          for (std::size_t k = 0; k < field.plumes.size(); ++k) {
            const double X = field.plumes[k].X;
            const double Y = field.plumes[k].Y;
            const double d = edge == 0   ? X - west
                             : edge == 1 ? east - X
                             : edge == 2 ? Y - south
                                         : north - Y;
            // Cells of an area source reach beyond its centre, so its extent is taken off: 235 m
            // to the edge with an extent of 25 m counts as 210 m. Cells that pass the edge count
            // as 0.
            distances[k] = std::max(d - field.extents[k], 0.0);
          }
          if (!(AxisSumBeyond(field.plumes, weather, speeds, distances) < field.level))
            return false;
        }
      }
      return true;
    };
    if (!closes(least)) {
      double lo = least;  // lines still open
      double hi = most;
      // When even the widest margin leaves a line open, `hi` stays at that margin and the grid is
      // as large as the limit allows.
      if (closes(most)) {
        // `lo` is open and `hi` closes throughout, so the loop ends on neighbours with `hi` the
        // margin to take. From 23 and 900 it tries 461 first.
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
  // The plan's origin thus falls on a node: a margin of 23 at 5 m puts the first node at -115 m.
  g.i0 = -static_cast<int>(margin);
  g.j0 = -static_cast<int>(margin);
  g.nx = static_cast<int>(across + 2 * margin + 1);
  g.ny = static_cast<int>(up + 2 * margin + 1);
  return g;
}

std::optional<MapGrid> SiteGrid(const SiteMapRequest& request, double width, double height,
                                double step, double lowestShare, double* nodes) {
  const MapWeather& w = request.weather;
  // Each source's plume of each pollutant: an area source's as one cell at its centre,
  // reaching out to its corners.
  std::vector<SourcePlume> least;
  std::vector<PollutantValues> Cm;
  std::vector<double> extents;
  for (const SiteSource& s : request.sources) {
    PollutantValues c;
    SourcePlume shape;
    double extent = 0;
    bool emits = false;
    for (int p = 1; p <= kPollutantCount; ++p) {
      // A pollutant that is not emitted leaves its coefficient at the default and does not touch
      // the shape.
      if (!(s.M[p] > 0)) continue;
      emits = true;
      if (s.kind == SourceKind::kHotPoint) {
        shape = PlumeOf({s.X, s.Y, s.H, s.D, s.w0, s.Tg, s.M[p]}, w);
      } else if (s.kind == SourceKind::kColdPoint) {
        const ColdSourceValues v = ColdSource(s.H, s.D, s.w0, s.M[p], w);
        shape = {s.X, s.Y, v.Cm, v.Xm, v.um};
      } else {
        shape = AreaCellPlume(s.H, s.M[p], w);
        shape.X = s.X;
        shape.Y = s.Y;
        // Half the diagonal covers the corners whatever the rotation: 40 × 30 m reaches 25 m.
        extent = std::hypot(s.length, s.width) / 2;
      }
      c[p] = shape.Cm;
    }
    if (!emits) continue;
    // These three lists run in parallel, one entry per emitting source. The plume is that of the
    // last emitted pollutant and lends its place and shape to the others, while their coefficients
    // are kept apart in Cm.
    least.push_back(shape);
    Cm.push_back(c);
    extents.push_back(extent);
  }
  std::vector<FieldReach> fields;
  auto field = [&](auto coefficient, double level) {
    FieldReach f;
    for (std::size_t k = 0; k < least.size(); ++k) {
      const double c = coefficient(Cm[k]);
      // Sources that add nothing to this field are left out, and a field left with no plumes is
      // not added, so it cannot widen the grid.
      if (!(c > 0)) continue;
      SourcePlume plume = least[k];
      plume.Cm = c;
      f.plumes.push_back(plume);
      f.extents.push_back(extents[k]);
    }
    f.level = level;
    if (!f.plumes.empty()) fields.push_back(std::move(f));
  };
  // The level goes into the field's units: a share of 0.05 with a ПДК of 0.2 mg/m³ is a line at
  // 0.01 mg/m³. Groups below are already in shares.
  for (int p = 1; p <= kPollutantCount; ++p)
    field([p](const PollutantValues& c) { return c[p]; }, lowestShare * request.pdk[p]);
  for (const SummationGroup& g : request.groups) {
    field(
        [&](const PollutantValues& c) {
          double share = 0;
          // Coefficients of 0.1 and 0.15 with ПДК of 0.2 and 0.5 add up to 0.5 + 0.3 = 0.8.
          for (const int p : g.members) share += c[p] / request.pdk[p];
          return share;
        },
        lowestShare);
  }
  return GridOverFields(width, height, step, least, fields, w, request.wind, nodes);
}

}  // namespace mirtal
