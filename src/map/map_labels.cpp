/*
 * Finds places for text labels on a drawing whose y grows downwards, so that they stay in an area
 * and keep off blocked boxes, each other and, where possible, foreign lines. BesidePoint,
 * BesideLine and AlongLine offer candidate boxes, and LabelPlacer picks among them with Free and
 * CrossesLine. A box it picks goes through Take into blocked_, so each label narrows the room for
 * the next and the order of the calls sets who goes first. Block and AddLine have to come before
 * the placing they should affect, since earlier labels are not checked again.
 */
#include "map/map_labels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirtal {
namespace {

constexpr double kPi = std::numbers::pi;

// The stretch a box covers on an axis, from the lowest to the highest projection of its corners.
struct Range {
  double low, high;
};

// The axis (ux, uy) has to be a unit vector for the result to be in the box's own units; Overlap
// compares two ranges on one axis. The infinities give way to the first corner.
Range Project(const LabelBox& box, double ux, double uy) {
  Range r{INFINITY, -INFINITY};
  for (const LabelPoint& p : box.Corners()) {
    const double d = p.x * ux + p.y * uy;
    r.low = std::min(r.low, d);
    r.high = std::max(r.high, d);
  }
  return r;
}

// The line's length from its start to each of its points.
std::vector<double> Lengths(const std::vector<LabelPoint>& line) {
  // The first entry is 0 and the last is the whole length. An empty line gives an empty vector, so
  // a caller has to rule that out before taking back().
  std::vector<double> along(line.size(), 0.0);
  for (std::size_t k = 1; k < line.size(); ++k)
    along[k] = along[k - 1] + std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
  return along;
}

// The ends are compared exactly: a closed line has to repeat its first point as its last, bit for
// bit, or it counts as open.
bool IsRing(const std::vector<LabelPoint>& line) {
  return line.size() >= 3 && line.front().x == line.back().x && line.front().y == line.back().y;
}

// Turned by half a turn where needed, so a text along it reads from the left.
double Upright(double angle) {
  // For an angle from atan2 the result lies in (-90°, 90°]: 135° becomes -45°, -90° becomes 90°,
  // and 90° stays.
  if (angle > kPi / 2) return angle - kPi;
  if (angle <= -kPi / 2) return angle + kPi;
  return angle;
}

// A line measured by the distance along it, so that a label's centre and ends can be found by
// length rather than by point. It keeps a reference to the line, which has to outlive it, and the
// line must not be empty, as Total reads the last length.
class Walk {
 public:
  explicit Walk(const std::vector<LabelPoint>& line)
      : line_(line), along_(Lengths(line)), ring_(IsRing(line)) {}

  double Total() const { return along_.back(); }
  bool Ring() const { return ring_; }

  // On a ring a distance past its length goes round again.
  double Wrapped(double s) const {
    if (!ring_) return std::clamp(s, 0.0, Total());
    // fmod keeps the sign of its argument, so a label centred on a ring's start has its left end
    // at a negative distance: on a ring of 100, -3 becomes 97.
    s = std::fmod(s, Total());
    return s < 0 ? s + Total() : s;
  }

  LabelPoint At(double s) const {
    s = Wrapped(s);
    // The first point farther than s ends the piece that holds s. Points that repeat the one
    // before are passed over this way; at the line's very end there is no farther point, and the
    // last piece is taken.
    const auto it = std::upper_bound(along_.begin(), along_.end(), s);
    const std::size_t k =
        it == along_.end() ? along_.size() - 1 : static_cast<std::size_t>(it - along_.begin());
    // Reached with a line of one point, which has no piece before it.
    if (k == 0) return line_.front();
    const double piece = along_[k] - along_[k - 1];
    const double t = piece > 0 ? (s - along_[k - 1]) / piece : 0;
    return {line_[k - 1].x + t * (line_[k].x - line_[k - 1].x),
            line_[k - 1].y + t * (line_[k].y - line_[k - 1].y)};
  }

  // The farthest any point of the line between s0 and s1 lies off the straight line a–b.
  double Bend(double s0, double s1, LabelPoint a, LabelPoint b) const {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    double far = 0;
    const std::size_t n = line_.size();
    std::size_t k = static_cast<std::size_t>(
        std::upper_bound(along_.begin(), along_.end(), Wrapped(s0)) - along_.begin());
    double covered = 0;
    double last = Wrapped(s0);
    // Taken from the unwrapped distances, so it stays right when the stretch runs over a ring's
    // start.
    const double length = s1 - s0;
    // The count of steps ends the walk after one round of a ring, even if rounding keeps covered
    // just short of length.
    for (std::size_t steps = 0; steps < n; ++steps, ++k) {
      if (k >= n) {
        if (!ring_) break;
        k = 1;  // the ring's first point repeats its last
        // Moves last back by one round, so the next difference is again the length of one piece:
        // at the end last equals the total and becomes 0.
        last -= Total();
      }
      covered += along_[k] - last;
      last = along_[k];
      if (covered >= length) break;
      const LabelPoint p = line_[k];
      far = std::max(far, std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / chord);
    }
    return far;
  }

 private:
  const std::vector<LabelPoint>& line_;
  std::vector<double> along_;
  bool ring_;
};

}  // namespace

// The corners go round the box in order, turned by the angle about its centre. With y downwards a
// positive angle turns the box clockwise on the screen.
std::array<LabelPoint, 4> LabelBox::Corners() const {
  const double c = std::cos(angle), s = std::sin(angle);
  std::array<LabelPoint, 4> corners;
  const double xs[] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
  const double ys[] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
  for (int k = 0; k < 4; ++k)
    corners[k] = {centre.x + xs[k] * c - ys[k] * s, centre.y + xs[k] * s + ys[k] * c};
  return corners;
}

LabelBox UprightBox(double left, double top, double width, double height) {
  return {{left + width / 2, top + height / 2}, width / 2, height / 2, 0};
}

// Two rectangles are apart exactly when some side direction of one of them separates their
// projections, so two axes from each box are enough. One axis with a gap settles it.
bool Overlap(const LabelBox& a, const LabelBox& b) {
  for (const LabelBox* box : {&a, &b}) {
    const double c = std::cos(box->angle), s = std::sin(box->angle);
    for (const auto& [ux, uy] : {std::pair{c, s}, std::pair{-s, c}}) {
      const Range ra = Project(a, ux, uy);
      const Range rb = Project(b, ux, uy);
      // Boxes that only touch leave each other whole.
      if (ra.high <= rb.low || rb.high <= ra.low) return false;
    }
  }
  return true;
}

bool Crosses(const LabelBox& box, LabelPoint a, LabelPoint b) {
  // Both ends in the box's own frame, then clipped to it (Liang–Barsky).
  const double c = std::cos(box.angle), s = std::sin(box.angle);
  auto local = [&](LabelPoint p) {
    const double dx = p.x - box.centre.x, dy = p.y - box.centre.y;
    return LabelPoint{dx * c + dy * s, -dx * s + dy * c};
  };
  const LabelPoint p = local(a), q = local(b);
  const double dx = q.x - p.x, dy = q.y - p.y;
  double t0 = 0, t1 = 1;
  const double edges[][2] = {{-dx, p.x + box.halfWidth},
                             {dx, box.halfWidth - p.x},
                             {-dy, p.y + box.halfHeight},
                             {dy, box.halfHeight - p.y}};
  // Each edge is met at t = room / towards: a negative towards enters the box, a positive one
  // leaves it. With halfWidth 10 and a level segment from x = -30 to 30 through the centre, it
  // enters at 20/60 and leaves at 40/60, so it crosses. A segment wholly inside keeps 0 to 1 and
  // counts too, as does one that just touches.
  for (const auto& [towards, room] : edges) {
    // The segment runs parallel to this edge: it is either wholly beyond it or not limited by it,
    // and a division would fail.
    if (towards == 0) {
      if (room < 0) return false;
      continue;
    }
    const double t = room / towards;
    if (towards < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

// The area is taken as upright, its angle unread. A corner exactly on the border is still inside.
bool Inside(const LabelBox& box, const LabelBox& area) {
  const double left = area.centre.x - area.halfWidth, right = area.centre.x + area.halfWidth;
  const double top = area.centre.y - area.halfHeight, bottom = area.centre.y + area.halfHeight;
  for (const LabelPoint& p : box.Corners())
    if (p.x < left || p.x > right || p.y < top || p.y > bottom) return false;
  return true;
}

// The order is the preference, as LabelPlacer::Place takes the first free box: right of the point,
// then left, each above before below, and last centred over and under it.
std::vector<LabelBox> BesidePoint(LabelPoint at, double width, double height, double gap) {
  const double right = at.x + gap, left = at.x - gap - width, middle = at.x - width / 2;
  return {UprightBox(right, at.y - height, width, height),
          UprightBox(right, at.y, width, height),
          UprightBox(left, at.y - height, width, height),
          UprightBox(left, at.y, width, height),
          UprightBox(middle, at.y - gap - height, width, height),
          UprightBox(middle, at.y + gap, width, height)};
}

// Works from the line's bounding box, so the labels stand clear of the whole line: first the
// middles of the four sides, then the corners. An empty line has no box and gives no candidates.
std::vector<LabelBox> BesideLine(const std::vector<LabelPoint>& line, double width, double height,
                                 double gap) {
  if (line.empty()) return {};
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const LabelPoint& p : line) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const double x = (left + right) / 2, y = (top + bottom) / 2;
  const double east = right + gap, west = left - gap - width;
  const double north = top - gap - height, south = bottom + gap;
  return {UprightBox(east, y - height / 2, width, height),
          UprightBox(x - width / 2, north, width, height),
          UprightBox(west, y - height / 2, width, height),
          UprightBox(x - width / 2, south, width, height),
          UprightBox(east, north, width, height),
          UprightBox(west, north, width, height),
          UprightBox(east, south, width, height),
          UprightBox(west, south, width, height)};
}

// Splits a line into the runs that come near the area and thins their points. Segments are kept
// whole, so a piece may reach past the border. With a tolerance of 2, points at 0, 1, 2.5, 3 and
// 10 along a straight line leave 0, 2.5 and 10.
std::vector<std::vector<LabelPoint>> LinePieces(const std::vector<LabelPoint>& line,
                                                const LabelBox& area, double tolerance) {
  const double left = area.centre.x - area.halfWidth, right = area.centre.x + area.halfWidth;
  const double top = area.centre.y - area.halfHeight, bottom = area.centre.y + area.halfHeight;
  std::vector<std::vector<LabelPoint>> pieces;
  std::vector<LabelPoint> piece;
  auto finish = [&](LabelPoint end) {
    if (piece.empty()) return;
    const LabelPoint last = piece.back();
    // The true end is added even when nearer than the tolerance. This keeps a ring lying wholly
    // over the area closed for IsRing.
    if (last.x != end.x || last.y != end.y) piece.push_back(end);
    if (piece.size() >= 2) pieces.push_back(std::move(piece));
    // A moved-from vector has no promised content, so it is cleared before the next piece starts.
    piece.clear();
  };
  for (std::size_t k = 1; k < line.size(); ++k) {
    const LabelPoint a = line[k - 1], b = line[k];
    const bool reaches = std::max(a.x, b.x) >= left && std::min(a.x, b.x) <= right &&
                         std::max(a.y, b.y) >= top && std::min(a.y, b.y) <= bottom;
    if (!reaches) {
      // The last reaching segment ended at a; with no piece open this does nothing.
      finish(a);
      continue;
    }
    if (piece.empty()) {
      piece.push_back(a);
    } else if (std::hypot(a.x - piece.back().x, a.y - piece.back().y) >= tolerance) {
      piece.push_back(a);
    }
  }
  if (!line.empty()) finish(line.back());
  return pieces;
}

std::vector<LineSpot> AlongLine(const std::vector<LabelPoint>& line, double width, double height,
                                double spacing) {
  std::vector<LineSpot> spots;
  // Written as a negation so that NaN is refused as well; a spacing of 0 would never end the loop
  // below.
  if (line.size() < 2 || !(spacing > 0)) return spots;
  const Walk walk(line);
  // A line hardly longer than its label is better named by the legend.
  if (walk.Total() < 1.5 * width) return spots;
  // On an open line the centre stays half a label from either end. A ring has no ends, but stops
  // half a spacing short of its start: with a length of 100 and a spacing of 20 the last centre is
  // 80, as 100 would repeat 0.
  const double first = walk.Ring() ? 0 : width / 2;
  const double last = walk.Ring() ? walk.Total() - spacing / 2 : walk.Total() - width / 2;
  for (double s = first; s <= last; s += spacing) {
    const LabelPoint a = walk.At(s - width / 2), b = walk.At(s + width / 2);
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    // The line folds back under the label here. For a width of 60 the chord has to be at least 48.
    if (chord < 0.8 * width) continue;
    const double bend = walk.Bend(s - width / 2, s + width / 2, a, b);
    if (bend > height / 3) continue;
    const double angle = Upright(std::atan2(b.y - a.y, b.x - a.x));
    spots.push_back({{walk.At(s), width / 2, height / 2, angle}, s, bend});
  }
  return spots;
}

LabelPlacer::LabelPlacer(const LabelBox& area) : area_(area) {
  // The grid only speeds up CrossesLine. An area wider or higher than 512 cells still works, since
  // CellRange puts what lies beyond into the last column or row.
  columns_ = std::clamp(static_cast<int>(std::ceil(2 * area.halfWidth / cell_)), 1, 512);
  rows_ = std::clamp(static_cast<int>(std::ceil(2 * area.halfHeight / cell_)), 1, 512);
  cells_.resize(static_cast<std::size_t>(columns_) * rows_);
}

void LabelPlacer::Block(const LabelBox& box) { blocked_.push_back(box); }

// Positions outside the area fall into the border cells. Lines and boxes go through the same
// clamping, so whatever overlaps shares a cell. The clamp comes before the cast, because a double
// too large for int has no defined conversion.
void LabelPlacer::CellRange(double left, double top, double right, double bottom, int& i0, int& j0,
                            int& i1, int& j1) const {
  const double x0 = area_.centre.x - area_.halfWidth, y0 = area_.centre.y - area_.halfHeight;
  auto column = [&](double x) {
    return static_cast<int>(std::clamp(std::floor((x - x0) / cell_), 0.0, columns_ - 1.0));
  };
  auto row = [&](double y) {
    return static_cast<int>(std::clamp(std::floor((y - y0) / cell_), 0.0, rows_ - 1.0));
  };
  i0 = column(left);
  i1 = column(right);
  j0 = row(top);
  j1 = row(bottom);
}

void LabelPlacer::AddLine(const std::vector<LabelPoint>& line, int group) {
  const double left = area_.centre.x - area_.halfWidth, right = area_.centre.x + area_.halfWidth;
  const double top = area_.centre.y - area_.halfHeight, bottom = area_.centre.y + area_.halfHeight;
  for (std::size_t k = 1; k < line.size(); ++k) {
    const LabelPoint a = line[k - 1], b = line[k];
    // Only what lies over the area can pass under a label.
    if (std::max(a.x, b.x) < left || std::min(a.x, b.x) > right || std::max(a.y, b.y) < top ||
        std::min(a.y, b.y) > bottom)
      continue;
    const std::size_t index = segments_.size();
    segments_.push_back({a, b, group});
    int i0, j0, i1, j1;
    CellRange(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), i0,
              j0, i1, j1);
    // The segment is listed in each cell of its bounding box, including cells it merely passes by;
    // Crosses makes the exact test later.
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        cells_[static_cast<std::size_t>(j) * columns_ + i].push_back(index);
  }
}

bool LabelPlacer::Free(const LabelBox& box) const {
  if (!Inside(box, area_)) return false;
  return std::none_of(blocked_.begin(), blocked_.end(),
                      [&](const LabelBox& other) { return Overlap(box, other); });
}

// Looks through the cells under the box's upright bounds. Lines of the label's own group are
// passed over, since a label along a line lies on it.
bool LabelPlacer::CrossesLine(const LabelBox& box, int group) const {
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const LabelPoint& p : box.Corners()) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  int i0, j0, i1, j1;
  CellRange(left, top, right, bottom, i0, j0, i1, j1);
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i) {
      for (const std::size_t index : cells_[static_cast<std::size_t>(j) * columns_ + i]) {
        const Segment& s = segments_[index];
        if (s.group != group && Crosses(box, s.a, s.b)) return true;
      }
    }
  }
  return false;
}

// Callers check Free first; nothing is checked here. Boxes given to Block do not enter placed_,
// which holds labels alone.
void LabelPlacer::Take(const LabelBox& box) {
  placed_.push_back(box);
  blocked_.push_back(box);
}

// Lines are not looked at: a candidate may cover one. When none is free, nothing is taken.
std::optional<LabelBox> LabelPlacer::Place(const std::vector<LabelBox>& candidates) {
  for (const LabelBox& box : candidates) {
    if (!Free(box)) continue;
    Take(box);
    return box;
  }
  return std::nullopt;
}

// Labels each line on its own: the best places first, as many as stay repeat apart. The distance
// is kept within one line, not between two lines of the group.
std::vector<LabelBox> LabelPlacer::PlaceAlong(const std::vector<std::vector<LabelPoint>>& lines,
                                              int group, double width, double height,
                                              double repeat) {
  std::vector<LabelBox> taken;
  for (const std::vector<LabelPoint>& line : lines) {
    std::vector<LineSpot> spots = AlongLine(line, width, height, std::max(width / 3, 2.0));
    if (spots.empty()) continue;
    // Straight and level places read best; the bend counts in steps of a pixel, so that
    // places alike keep their order along the line.
    auto key = [&](const LineSpot& spot) {
      // Smaller is better. At a height of 12 an upright text costs 0.25, as much as a bend of 3.
      return std::round(spot.bend) / height + 0.25 * std::fabs(std::sin(spot.box.angle));
    };
    std::stable_sort(spots.begin(), spots.end(),
                     [&](const LineSpot& a, const LineSpot& b) { return key(a) < key(b); });
    const double total = Lengths(line).back();
    const bool ring = IsRing(line);
    std::vector<double> used;
    auto apart = [&](double along) {
      return std::all_of(used.begin(), used.end(), [&](double other) {
        double d = std::fabs(along - other);
        // On a ring the shorter way round counts: with a length of 400, places at 10 and 390 are
        // 20 apart, not 380.
        if (ring) d = std::min(d, total - d);
        return d >= repeat;
      });
    };
    for (const LineSpot& spot : spots) {
      if (!apart(spot.along) || !Free(spot.box) || CrossesLine(spot.box, group)) continue;
      Take(spot.box);
      taken.push_back(spot.box);
      used.push_back(spot.along);
    }
    if (!used.empty()) continue;
    // No place kept clear of foreign lines, so the line gets one label at its best free place,
    // even across another line. If that fails too, it stays without a label.
    for (const LineSpot& spot : spots) {
      if (!Free(spot.box)) continue;
      Take(spot.box);
      taken.push_back(spot.box);
      break;
    }
  }
  return taken;
}

}  // namespace mirtal
