#pragma once

#include <vector>

namespace mirtal {

// A point of the site plan, in metres: x east and y north of the plan's lower-left corner.
struct PlanPoint {
  double x = 0;  // m
  double y = 0;
  friend bool operator==(const PlanPoint&, const PlanPoint&) = default;
};

using Polyline = std::vector<PlanPoint>;

// The point of the plan at the middle of the pixel (px, py) of a picture `height` pixels
// tall, `scale` metres to the pixel; pixels count from the picture's top left.
inline PlanPoint PixelOnPlan(double px, double py, double height, double scale) {
  return {(px + 0.5) * scale, (height - py - 0.5) * scale};
}

}  // namespace mirtal
