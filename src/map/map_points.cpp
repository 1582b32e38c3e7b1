/*
 * Checks the places of an assessment, expands СЗЗ outlines into numbered points, and turns raw
 * figures at points into shares of the ПДК and verdicts. PlacesProblem is meant to pass before
 * CalculationPoints runs, because the latter reports nothing and silently skips a СЗЗ of fewer
 * than three vertices. ComputePointResults takes a list of points and keeps its order, and
 * LargestShare and Verdicts reduce its results. Residential outlines yield no points here, so a
 * residential verdict rests on points given that kind. The functions share no state beyond their
 * arguments.
 */
#include "map/map_points.h"

#include <algorithm>
#include <cmath>

#include "core/fault.h"
#include "map/map_inputs.h"

namespace mirtal {
namespace {

// The turn from a→b to a→c: positive to the left, 0 on the line.
double Turn(PlanPoint a, PlanPoint b, PlanPoint c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Gives -1, 0 or 1, so that Meet can multiply two signs without the product of two large turns
// mattering.
int Sign(double v) { return (v > 0) - (v < 0); }

// Whether c, on the line through a and b, lies within their box.
bool Within(PlanPoint a, PlanPoint b, PlanPoint c) {
  return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
         c.y <= std::max(a.y, b.y);
}

// Whether the sides ab and cd cross or touch.
bool Meet(PlanPoint a, PlanPoint b, PlanPoint c, PlanPoint d) {
  // Opposite signs in both pairs mean a proper crossing. A zero means an end lies on the other
  // side's line, where only the box test can tell touching from lying apart: for sides 0–2 and 1–3
  // on one axis all four turns are 0, and b at 2 falls within 1–3.
  const int d1 = Sign(Turn(c, d, a)), d2 = Sign(Turn(c, d, b));
  const int d3 = Sign(Turn(a, b, c)), d4 = Sign(Turn(a, b, d));
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && Within(c, d, a)) || (d2 == 0 && Within(c, d, b)) ||
         (d3 == 0 && Within(a, b, c)) || (d4 == 0 && Within(a, b, d));
}

std::string ZoneLabel(std::size_t zone, const MapZone& z) {
  std::string label = "Зона " + std::to_string(zone);
  if (!z.name.empty()) label += " («" + z.name + "»)";
  return label;
}

// The most points the boundaries may be given, so that a slip in the spacing does not ask
// for millions.
constexpr double kMostBoundaryPoints = 10000;

double Perimeter(const MapZone& z) {
  double length = 0;
  const std::size_t n = z.vertices.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The remainder brings in the closing side from the last vertex to the first. An empty outline
    // never gets here and has length 0.
    const PlanPoint a = z.vertices[k], b = z.vertices[(k + 1) % n];
    length += std::hypot(b.x - a.x, b.y - a.y);
  }
  return length;
}

}  // namespace

std::optional<PointKind> PointKindNamed(std::string_view name) {
  // The index becomes the enumerator, so the names must stay in the enum's order: "граница СЗЗ" at
  // index 1 gives kSzzBoundary. The match is exact, case and spaces included.
  for (int k = 0; k < kPointKinds; ++k)
    if (name == kPointKindNames[k]) return static_cast<PointKind>(k);
  return std::nullopt;
}

std::optional<ZoneKind> ZoneKindNamed(std::string_view name) {
  for (int k = 0; k < kZoneKinds; ++k)
    if (name == kZoneKindNames[k]) return static_cast<ZoneKind>(k);
  return std::nullopt;
}

// Compares each pair of sides once, so the work grows with the square of the vertex count. The
// number given is printed as it stands; PlacesProblem passes it counted from 1.
std::optional<std::string> ZoneProblem(std::size_t zone, const MapZone& z) {
  const std::size_t n = z.vertices.size();
  if (n < 3) return ZoneLabel(zone, z) + ": меньше трёх вершин.";
  const auto& v = z.vertices;
  for (std::size_t i = 0; i < n; ++i) {
    const PlanPoint a = v[i], b = v[(i + 1) % n];
    for (std::size_t j = i + 1; j < n; ++j) {
      const PlanPoint c = v[j], d = v[(j + 1) % n];
      const bool next = j == i + 1, previous = i == 0 && j == n - 1;
      bool meet;
      if (next || previous) {
        // Sides that share a vertex meet only there, unless one turns back along the other.
        const PlanPoint shared = next ? b : a, from = next ? a : b, to = next ? d : c;
        // A repeated vertex makes a side of no length and is reported too. Otherwise a zero turn
        // with a positive dot product means doubling back: from 0 to 4 and then to 1 gives
        // (-4)·(-3) = 12, while going on to 6 gives (-4)·2 = -8 and is allowed.
        meet = shared == from || shared == to ||
               (Turn(shared, from, to) == 0 &&
                (from.x - shared.x) * (to.x - shared.x) + (from.y - shared.y) * (to.y - shared.y) >
                    0);
      } else {
        meet = Meet(a, b, c, d);
      }
      if (meet) return ZoneLabel(zone, z) + ": стороны пересекаются.";
    }
  }
  return std::nullopt;
}

std::optional<std::string> PlacesProblem(const AssessmentPlaces& places) {
  for (std::size_t k = 0; k < places.points.size(); ++k) {
    const MapPoint& p = places.points[k];
    // Written as a negated "at most" so that NaN, which fails every comparison, is refused as
    // well.
    if (!(std::abs(p.x) <= kCoordinateLimit) || !(std::abs(p.y) <= kCoordinateLimit))
      return "Точка " + std::to_string(k + 1) + " («" + p.name +
             "»): координаты должны быть от −100000 до 100000 м.";
  }
  for (std::size_t k = 0; k < places.zones.size(); ++k) {
    const MapZone& z = places.zones[k];
    for (const PlanPoint& v : z.vertices)
      if (!(std::abs(v.x) <= kCoordinateLimit) || !(std::abs(v.y) <= kCoordinateLimit))
        return ZoneLabel(k + 1, z) + ": координаты вершин должны быть от −100000 до 100000 м.";
    // Comes after the zone's coordinates are checked, so the turns are worked on finite, bounded
    // numbers.
    if (auto problem = ZoneProblem(k + 1, z)) return problem;
  }
  if (!(places.boundarySpacing > 0) || !std::isfinite(places.boundarySpacing))
    return "Шаг точек на границе СЗЗ должен быть больше 0 м.";
  // An upper estimate of what CalculationPoints would add over all СЗЗ zones together, kept as a
  // double so that a tiny spacing cannot overflow a count. A 1000 m square at 50 m counts 4000 /
  // 50 + 4 = 84, though 80 points result, as multiples on vertices merge with them. The spacing
  // must already be known to be above 0.
  double points = 0;
  for (const MapZone& z : places.zones)
    if (z.kind == ZoneKind::kSzz) points += Perimeter(z) / places.boundarySpacing + z.vertices.size();
  if (points > kMostBoundaryPoints)
    return "Шаг точек на границе СЗЗ слишком мал: точек было бы больше 10000.";
  return std::nullopt;
}

std::vector<MapPoint> CalculationPoints(const AssessmentPlaces& places) {
  std::vector<MapPoint> points = places.points;
  const double spacing = places.boundarySpacing;
  for (std::size_t zone = 0; zone < places.zones.size(); ++zone) {
    const MapZone& z = places.zones[zone];
    if (z.kind != ZoneKind::kSzz || z.vertices.size() < 3) continue;
    // The number is the zone's place among all zones, residential ones included, so it agrees with
    // the number in ZoneProblem's messages.
    const std::string prefix = "СЗЗ " + std::to_string(zone + 1) + "-";
    int number = 0;
    const auto add = [&](PlanPoint at) {
      points.push_back({prefix + std::to_string(++number), at.x, at.y, PointKind::kSzzBoundary});
    };
    // From the first vertex round the boundary: each vertex, and a point wherever the
    // distance walked reaches the next multiple of the spacing.
    const std::size_t n = z.vertices.size();
    // The walk round a 30 by 20 m rectangle at 25 m: 25 falls on the first side, 50 on the third
    // vertex, 75 on the third side and 100 back at the start, so four vertices and two points
    // between them are added.
    const double perimeter = Perimeter(z);
    const double near = perimeter * 1e-9;  // a multiple this close to a vertex is the vertex
    double walked = 0;
    double next = spacing;
    for (std::size_t k = 0; k < n; ++k) {
      const PlanPoint a = z.vertices[k], b = z.vertices[(k + 1) % n];
      add(a);
      const double side = std::hypot(b.x - a.x, b.y - a.y);
      // The second bound, on the perimeter, keeps the last multiple from repeating the first
      // vertex when the summed sides are off by rounding.
      while (spacing > 0 && next < walked + side - near && next < perimeter - near) {
        // With the loop's condition this puts the multiple strictly inside the side, so the
        // division below never meets a side of no length and t stays between 0 and 1.
        if (next > walked + near) {
          const double t = (next - walked) / side;
          add({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
        next += spacing;
      }
      walked += side;
      // Drops multiples that the vertex just reached already stands for; the spacing test keeps a
      // zero or negative step from looping for ever.
      if (spacing > 0)
        while (next <= walked + near) next += spacing;
    }
  }
  return points;
}

double LargestShare(const PointResult& result) {
  double most = 0;
  for (const PointFigure& f : result.fields) most = std::max(most, f.shareWithBackground);
  return most;
}

std::vector<ZoneVerdict> Verdicts(const std::vector<PointResult>& results) {
  std::vector<ZoneVerdict> verdicts;
  // This order fixes the output: the boundary's fields first, then the residential ones. Plain
  // calculation points take no part in a verdict.
  for (const PointKind kind : {PointKind::kSzzBoundary, PointKind::kResidential}) {
    std::vector<ZoneVerdict> worst;
    for (std::size_t k = 0; k < results.size(); ++k) {
      const PointResult& r = results[k];
      if (r.point.kind != kind) continue;
      // The first point of the kind seeds one entry per field. Later points replace an entry only
      // when strictly larger, so shares of 0.7, 1.2 and 1.2 name the second point.
      if (worst.empty())
        for (std::size_t f = 0; f < r.fields.size(); ++f)
          worst.push_back({kind, f, r.fields[f].shareWithBackground, k, true});
      for (std::size_t f = 0; f < r.fields.size() && f < worst.size(); ++f)
        if (r.fields[f].shareWithBackground > worst[f].shareWithBackground) {
          worst[f].shareWithBackground = r.fields[f].shareWithBackground;
          worst[f].point = k;
        }
    }
    // Settled only once the worst share is known; a share of exactly 1 is within the limit.
    for (ZoneVerdict& v : worst) v.withinLimit = v.shareWithBackground <= 1;
    verdicts.insert(verdicts.end(), worst.begin(), worst.end());
  }
  return verdicts;
}

std::vector<PointResult> ComputePointResults(const SiteMapRequest& request, const SiteMap& map,
                                             const std::vector<MapPoint>& points,
                                             unsigned threads) {
  std::vector<PlanPoint> at;
  for (const MapPoint& p : points) at.push_back({p.x, p.y});
  const std::vector<PointFigures> figures = ComputePointFigures(request, at, threads);
  const MapGrid& g = map.grid;
  std::vector<PointResult> results;
  results.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const MapPoint& p = points[i];
    const PointFigures& f = figures[i];
    PointResult r;
    r.point = p;
    // Nodes on the grid's edge count as inside. The size tests come first, so an empty grid puts
    // every point outside without asking for a node at index -1.
    r.outsideGrid = !(g.nx > 0 && g.ny > 0 && p.x >= g.X(0) && p.x <= g.X(g.nx - 1) &&
                      p.y >= g.Y(0) && p.y <= g.Y(g.ny - 1));
    for (std::size_t c = 0; c < f.value.size(); ++c) {
      PointFigure figure;
      const CheckedDouble value = f.value[c];
      figure.value = f.value[c];
      // Columns run through the pollutants and then the groups, so the request and the map must
      // list them alike.
      if (c < map.pollutants.size()) {
        const PollutantField& field = map.pollutants[c];
        const CheckedDouble pdk = field.pdk;
        // The background is added as a concentration before dividing: 0.2 with a background of 0.1
        // and a ПДК of 0.5 gives shares of 0.4 and 0.6.
        figure.valueWithBackground = (value + CheckedDouble(field.background)).value();
        figure.share = (value / pdk).value();
        figure.shareWithBackground = (CheckedDouble(figure.valueWithBackground) / pdk).value();
      } else {
        // A group's figure and background are already shares, so nothing is divided by a ПДК.
        const GroupField& field = map.groups[c - map.pollutants.size()];
        figure.valueWithBackground = (value + CheckedDouble(field.backgroundShare)).value();
        figure.share = figure.value;
        figure.shareWithBackground = figure.valueWithBackground;
      }
      figure.direction = f.direction[c];
      figure.speed = f.speed[c];
      for (std::size_t k = 0; k < f.parts[c].size(); ++k) {
        const double part = f.parts[c][k];
        // Skips sources that add nothing, which also avoids dividing by a figure of 0 when no part
        // is positive. The index k is stored with the part, so the sort below does not lose the
        // source.
        if (!(part > 0)) continue;
        figure.sources.push_back(
            {k, part, (CheckedDouble(part) / value * CheckedDouble(100)).value()});
      }
      // Stable, so sources with equal parts stay in the request's order and the listing is the
      // same from run to run.
      std::stable_sort(figure.sources.begin(), figure.sources.end(),
                       [](const SourceShare& a, const SourceShare& b) { return a.value > b.value; });
      r.fields.push_back(std::move(figure));
    }
    results.push_back(std::move(r));
  }
  return results;
}

}  // namespace mirtal
