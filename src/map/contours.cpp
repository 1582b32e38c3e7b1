#include "map/contours.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace mirtal {
namespace {

// The edges of a cell, and the corners (SW, SE, NE, NW) as bits of its case.
enum Edge : int { kSouth = 0, kEast = 1, kNorth = 2, kWest = 3, kNone = -1 };

struct Segment {
  Edge a = kNone;
  Edge b = kNone;
};

using Segments = std::array<Segment, 2>;

Edge Opposite(Edge e) { return static_cast<Edge>((e + 2) % 4); }

class Tracer {
 public:
  Tracer(const MapGrid& grid, std::span<const double> c, double level)
      : g_(grid), c_(c), level_(level), visited_(grid.Nodes(), 0) {}

  std::vector<Polyline> Trace() {
    std::vector<Polyline> lines;
    for (int j = 0; j + 1 < g_.ny; ++j) {
      for (int i = 0; i + 1 < g_.nx; ++i) {
        const Segments segments = SegmentsOf(i, j);
        for (int s = 0; s < 2; ++s) {
          if (segments[s].a == kNone || Visited(i, j, s)) continue;
          lines.push_back(LineFrom(i, j, s, segments[s]));
        }
      }
    }
    return lines;
  }

 private:
  double V(int i, int j) const { return c_[static_cast<std::size_t>(j) * g_.nx + i]; }
  bool Above(int i, int j) const { return V(i, j) >= level_; }
  bool Visited(int i, int j, int s) const { return visited_[Cell(i, j)] & (1u << s); }
  void Visit(int i, int j, int s) { visited_[Cell(i, j)] |= static_cast<std::uint8_t>(1u << s); }
  std::size_t Cell(int i, int j) const { return static_cast<std::size_t>(j) * g_.nx + i; }

  Segments SegmentsOf(int i, int j) const {
    const int corners = (Above(i, j) ? 1 : 0) | (Above(i + 1, j) ? 2 : 0) |
                        (Above(i + 1, j + 1) ? 4 : 0) | (Above(i, j + 1) ? 8 : 0);
    switch (corners) {
      case 1:
      case 14:
        return {{{kSouth, kWest}, {}}};
      case 2:
      case 13:
        return {{{kSouth, kEast}, {}}};
      case 3:
      case 12:
        return {{{kWest, kEast}, {}}};
      case 4:
      case 11:
        return {{{kEast, kNorth}, {}}};
      case 6:
      case 9:
        return {{{kSouth, kNorth}, {}}};
      case 7:
      case 8:
        return {{{kWest, kNorth}, {}}};
      case 5:
      case 10: {
        const double centre = (V(i, j) + V(i + 1, j) + V(i + 1, j + 1) + V(i, j + 1)) / 4;
        // The lines cut off the corners on the other side than the centre: with SW and NE
        // above and the centre above, SE and NW are cut off.
        const bool cutSouthWest = (corners == 5) != (centre >= level_);
        if (cutSouthWest) return {{{kSouth, kWest}, {kEast, kNorth}}};
        return {{{kSouth, kEast}, {kWest, kNorth}}};
      }
      default:
        return {};
    }
  }

  // Where the level crosses an edge: linear between its two nodes, taken from the lower one,
  // so the two cells that share the edge find the same point.
  PlanPoint Crossing(int i, int j, Edge e) const {
    int i0 = i, j0 = j, i1 = i, j1 = j;
    switch (e) {
      case kSouth:
        i1 = i + 1;
        break;
      case kNorth:
        j0 = j1 = j + 1;
        i1 = i + 1;
        break;
      case kWest:
        j1 = j + 1;
        break;
      case kEast:
        i0 = i1 = i + 1;
        j1 = j + 1;
        break;
      default:
        break;
    }
    const double v0 = V(i0, j0);
    const double t = (level_ - v0) / (V(i1, j1) - v0);
    if (j0 == j1) return {g_.X(i0) + t * g_.step, g_.Y(j0)};
    return {g_.X(i0), g_.Y(j0) + t * g_.step};
  }

  // Goes on from cell (i, j) through its edge `out` for as long as the line continues.
  // Returns whether it came back to a segment already walked, which closes the line.
  bool Follow(int i, int j, Edge out, Polyline& points) {
    for (;;) {
      switch (out) {
        case kSouth:
          --j;
          break;
        case kNorth:
          ++j;
          break;
        case kWest:
          --i;
          break;
        case kEast:
          ++i;
          break;
        default:
          return false;
      }
      if (i < 0 || j < 0 || i + 1 >= g_.nx || j + 1 >= g_.ny) return false;
      const Edge in = Opposite(out);
      const Segments segments = SegmentsOf(i, j);
      int s = 0;
      while (s < 2 && segments[s].a != in && segments[s].b != in) ++s;
      if (s == 2) return false;
      if (Visited(i, j, s)) return true;
      Visit(i, j, s);
      out = segments[s].a == in ? segments[s].b : segments[s].a;
      points.push_back(Crossing(i, j, out));
    }
  }

  Polyline LineFrom(int i, int j, int s, Segment segment) {
    Visit(i, j, s);
    Polyline line{Crossing(i, j, segment.a), Crossing(i, j, segment.b)};
    if (Follow(i, j, segment.b, line)) return line;
    Polyline back;
    Follow(i, j, segment.a, back);
    std::reverse(back.begin(), back.end());
    back.insert(back.end(), line.begin(), line.end());
    return back;
  }

  const MapGrid& g_;
  std::span<const double> c_;
  double level_;
  std::vector<std::uint8_t> visited_;
};

}  // namespace

std::vector<Polyline> TraceContour(const MapGrid& grid, std::span<const double> c,
                                   double level) {
  if (grid.nx < 2 || grid.ny < 2) return {};
  return Tracer(grid, c, level).Trace();
}

}  // namespace mirtal
