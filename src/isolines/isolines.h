#pragma once

#include <array>
#include <optional>
#include <vector>

namespace mirtal::isolines {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

inline constexpr int kDegree = 8;
inline constexpr int kControlPointCount = 9;
using ControlPoints = std::array<Point, kControlPointCount>;

// How far each direction reaches per unit of scale: up, up-left, left, down-left,
// down, down-right, right, up-right.
inline constexpr std::array<int, 8> kDirectionMultipliers = {11, 10, 16, 11, 9, 35, 10, 14};

// The centre of a drawing area: half its width, half its height less 10.
Point Centre(int width, int height);

// The nine control points of the loop of scale t; the ninth closes it on the first.
ControlPoints ControlPointsFor(Point centre, double t);

// The degree of the curve and its binomial weights; a degree of 0 draws no curve.
struct BezierWeights {
  int degree = 0;
  std::array<float, kControlPointCount> binomial{};
};

BezierWeights MakeBezierWeights();

// The curve through its control points as a polyline of 4 * degree segments;
// empty when the weights were never computed.
std::vector<Point> BezierPolyline(const ControlPoints& control, const BezierWeights& weights);

struct PenStyle {
  int red = 0;
  int green = 0;
  int blue = 0;
  int width = 1;
  friend bool operator==(const PenStyle&, const PenStyle&) = default;
};

// The pen of a level from the whole part of its scale; none outside 1..100.
std::optional<PenStyle> PenForScale(double t);

struct Level {
  double scale = 0;      // the scale of its control points
  double nextScale = 0;  // the scale after the step, which chooses the pen
  ControlPoints control{};
  std::optional<PenStyle> pen;
};

// The levels from start while the scale stays below limit, the scale growing by step.
std::vector<Level> Levels(double start, double step, double limit, Point centre);

// The pixels of the centre star: four strokes, each without its end pixel.
std::vector<Point> MarkerPixels(Point centre);

// The pixels of a horizontal, vertical or diagonal line from its start up to, but
// not including, its end.
std::vector<Point> LinePixels(Point from, Point to);

}  // namespace mirtal::isolines
