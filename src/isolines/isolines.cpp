#include "isolines/isolines.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "core/fault.h"

namespace mirtal::isolines {
namespace {

// Truncation towards zero; a value beyond the integers is an invalid operation,
// as the floating-point unit reports it.
int Truncate(Extended v) {
  const long double r = std::trunc(v.value());
  if (r < static_cast<long double>(INT_MIN) || r > static_cast<long double>(INT_MAX)) {
    RaiseFault(kInvalidOperation);
  }
  return static_cast<int>(r);
}

// c + a * t with the intermediate kept in extended precision.
int Offset(int c, int a, double t) { return Truncate(Extended(c) + Extended(a) * Extended(t)); }

double Factorial(int n) {
  double f = 1.0;
  for (int k = 2; k <= n; ++k) f *= k;
  return f;
}

Extended IntegerPower(Extended x, int n) {
  Extended r = 1.0L;
  for (int k = 0; k < n; ++k) r *= x;
  return r;
}

}  // namespace

Point Centre(int width, int height) { return {width / 2, height / 2 - 10}; }

ControlPoints ControlPointsFor(Point c, double t) {
  const auto& a = kDirectionMultipliers;
  ControlPoints p;
  p[0] = {c.x, Offset(c.y, -a[0], t)};
  p[1] = {Offset(c.x, -a[1], t), Offset(c.y, -a[1], t)};
  p[2] = {Offset(c.x, -a[2], t), c.y};
  p[3] = {Offset(c.x, -a[3], t), Offset(c.y, a[3], t)};
  p[4] = {c.x, Offset(c.y, a[4], t)};
  p[5] = {Offset(c.x, a[5], t), Offset(c.y, a[5], t)};
  p[6] = {Offset(c.x, a[6], t), c.y};
  p[7] = {Offset(c.x, a[7], t), Offset(c.y, -a[7], t)};
  p[8] = p[0];
  return p;
}

BezierWeights MakeBezierWeights() {
  BezierWeights w;
  w.degree = kDegree;
  for (int j = 0; j <= kDegree; ++j) {
    w.binomial[j] =
        static_cast<float>(Factorial(kDegree) / (Factorial(kDegree - j) * Factorial(j)));
  }
  return w;
}

std::vector<Point> BezierPolyline(const ControlPoints& control, const BezierWeights& weights) {
  const int n = weights.degree;
  if (n <= 0 || n >= kControlPointCount) return {};
  const int segments = 4 * n;
  const float step = 1.0f / static_cast<float>(segments);
  std::vector<Point> points;
  points.reserve(segments + 1);
  for (int i = 0; i <= segments; ++i) {
    const float u = static_cast<float>(i) * step;
    const float v = 1.0f - u;
    float x = 0.0f;
    float y = 0.0f;
    for (int j = 0; j <= n; ++j) {
      // Each weight and each running sum is stored in single precision.
      const float w = static_cast<float>(
          (Extended(weights.binomial[j]) * IntegerPower(v, j) * IntegerPower(u, n - j)).value());
      x = static_cast<float>((Extended(x) + Extended(w) * Extended(control[j].x)).value());
      y = static_cast<float>((Extended(y) + Extended(w) * Extended(control[j].y)).value());
    }
    // The default rounding mode sends an exact half to the even neighbour.
    points.push_back({static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y))});
  }
  return points;
}

std::optional<PenStyle> PenForScale(double t) {
  if (!(t >= 1.0 && t < 101.0)) return std::nullopt;
  const int w = static_cast<int>(t);
  if (w <= 12) return PenStyle{255, 0, 0, 3};
  if (w <= 22) return PenStyle{255, 255, 17, 2};
  return PenStyle{0, 128, 0, 1};
}

std::vector<Level> Levels(double start, double step, double limit, Point centre) {
  std::vector<Level> levels;
  double t = start;
  while (t < limit) {
    Level level;
    level.scale = t;
    level.control = ControlPointsFor(centre, t);
    t = (Extended(t) + Extended(step)).ToDouble();
    level.nextScale = t;
    level.pen = PenForScale(t);
    levels.push_back(level);
  }
  return levels;
}

std::vector<Point> LinePixels(Point from, Point to) {
  std::vector<Point> pixels;
  const int dx = std::abs(to.x - from.x);
  const int dy = std::abs(to.y - from.y);
  const int sx = from.x < to.x ? 1 : -1;
  const int sy = from.y < to.y ? 1 : -1;
  int error = dx - dy;
  Point p = from;
  while (p != to) {
    pixels.push_back(p);
    const int e2 = 2 * error;
    if (e2 > -dy) {
      error -= dy;
      p.x += sx;
    }
    if (e2 < dx) {
      error += dx;
      p.y += sy;
    }
  }
  return pixels;
}

std::vector<Point> MarkerPixels(Point c) {
  std::vector<Point> pixels;
  for (const auto& [from, to] : {std::pair{Point{c.x, c.y - 4}, Point{c.x, c.y + 5}},
                                 std::pair{Point{c.x - 4, c.y}, Point{c.x + 5, c.y}},
                                 std::pair{Point{c.x - 3, c.y - 3}, Point{c.x + 4, c.y + 4}},
                                 std::pair{Point{c.x + 3, c.y - 3}, Point{c.x - 4, c.y + 4}}}) {
    const auto line = LinePixels(from, to);
    pixels.insert(pixels.end(), line.begin(), line.end());
  }
  return pixels;
}

}  // namespace mirtal::isolines
