#pragma once

// Where the map's texts go so that none hides another: the places a label may take beside a
// point or along a line, and a placer that gives each label the first of its places that
// stays inside the drawing and overlaps nothing placed or blocked before it. Everything is in
// the drawing's units (pixels on the screen, dots on a page), y running down.

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace mirtal {

struct LabelPoint {
  double x = 0;
  double y = 0;
};

// A label's rectangle about its centre, turned by `angle` radians (clockwise, as y runs down).
struct LabelBox {
  LabelPoint centre;
  double halfWidth = 0;
  double halfHeight = 0;
  double angle = 0;
  // Top left, top right, bottom right, bottom left before the turn.
  std::array<LabelPoint, 4> Corners() const;
};

// An upright box by its top left corner and its size.
LabelBox UprightBox(double left, double top, double width, double height);

bool Overlap(const LabelBox& a, const LabelBox& b);
// Whether the segment from a to b passes through the box.
bool Crosses(const LabelBox& box, LabelPoint a, LabelPoint b);
// Whether every corner of `box` lies inside the upright box `area`.
bool Inside(const LabelBox& box, const LabelBox& area);

// The places of a width × height label beside a marker of radius `gap`: right and above
// first, as a plan names its points, then right below, left above, left below, above, below.
std::vector<LabelBox> BesidePoint(LabelPoint at, double width, double height, double gap);

// The places of a width × height label round a line too short to carry it, `gap` off its
// upright bounds: right of it, above, left, below, then at its four corners.
std::vector<LabelBox> BesideLine(const std::vector<LabelPoint>& line, double width, double height,
                                 double gap);

// What of a line passes over the upright box `area`: its runs of segments that reach into
// the box, each with the points that lie within `tolerance` of the point kept before them
// left out (a run's ends are kept, so a ring wholly inside stays closed).
std::vector<std::vector<LabelPoint>> LinePieces(const std::vector<LabelPoint>& line,
                                                const LabelBox& area, double tolerance);

// A place on a line: the label centred on the line, turned along its chord.
struct LineSpot {
  LabelBox box;
  double along = 0;  // from the line's start, along it
  double bend = 0;   // how far the line strays from the chord under the label
};

// The places of a label on a line, every `spacing` of its length, turned to be read from
// the left, wherever the line under the label keeps within a third of its height of a
// straight chord. A line that ends where it began is a ring, and its places go round it.
std::vector<LineSpot> AlongLine(const std::vector<LabelPoint>& line, double width, double height,
                                double spacing);

class LabelPlacer {
 public:
  // Labels go inside the upright box `area`.
  explicit LabelPlacer(const LabelBox& area);

  // What no label may cover: a marker, the legend.
  void Block(const LabelBox& box);
  // A line that labels of other groups had rather not cross; a group is one level, from 0.
  void AddLine(const std::vector<LabelPoint>& line, int group);

  // Inside the area, overlapping nothing blocked or placed.
  bool Free(const LabelBox& box) const;
  // Whether the box crosses a line of a group other than `group`; of any group for -1.
  bool CrossesLine(const LabelBox& box, int group) const;

  // The first of the candidates that is free, placed; nothing when none is.
  std::optional<LabelBox> Place(const std::vector<LabelBox>& candidates);
  // Labels of `group` along each of its lines: as many as fit `repeat` apart along a line,
  // the straightest places first and those across no other group's line before any that
  // cross one; a line with no such place takes its straightest free place across others.
  std::vector<LabelBox> PlaceAlong(const std::vector<std::vector<LabelPoint>>& lines, int group,
                                   double width, double height, double repeat);

  const std::vector<LabelBox>& Placed() const { return placed_; }

 private:
  struct Segment {
    LabelPoint a, b;
    int group;
  };
  void Take(const LabelBox& box);
  // The index's cells a box's upright bounds cover, clamped to the index.
  void CellRange(double left, double top, double right, double bottom, int& i0, int& j0, int& i1,
                 int& j1) const;

  LabelBox area_;
  std::vector<LabelBox> blocked_;  // with the placed labels
  std::vector<LabelBox> placed_;
  std::vector<Segment> segments_;
  // The segments by the square cells of the area they touch, so a box asks only its own.
  double cell_ = 32;
  int columns_ = 1;
  int rows_ = 1;
  std::vector<std::vector<std::size_t>> cells_;
};

}  // namespace mirtal
