#include "map/contours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>

namespace mirtal {

void PrintTo(const PlanPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

MapGrid Grid(double step, int nx, int ny) {
  MapGrid g;
  g.step = step;
  g.nx = nx;
  g.ny = ny;
  return g;
}

std::vector<double> Sample(const MapGrid& g, const std::function<double(double, double)>& f) {
  std::vector<double> c;
  for (int j = 0; j < g.ny; ++j)
    for (int i = 0; i < g.nx; ++i) c.push_back(f(g.X(i), g.Y(j)));
  return c;
}

bool OnBorder(const MapGrid& g, PlanPoint p) {
  const double e = 1e-9;
  return std::fabs(p.x - g.X(0)) < e || std::fabs(p.x - g.X(g.nx - 1)) < e ||
         std::fabs(p.y - g.Y(0)) < e || std::fabs(p.y - g.Y(g.ny - 1)) < e;
}

TEST(TraceContour, FollowsALinearFieldExactlyFromBorderToBorder) {
  const MapGrid g = Grid(5, 11, 9);
  const auto c = Sample(g, [](double x, double y) { return x + 2 * y; });
  const auto lines = TraceContour(g, c, 47.5);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_GE(lines[0].size(), 5u);
  for (const PlanPoint& p : lines[0]) EXPECT_NEAR(p.x + 2 * p.y, 47.5, 1e-12);
  EXPECT_TRUE(OnBorder(g, lines[0].front()));
  EXPECT_TRUE(OnBorder(g, lines[0].back()));
}

TEST(TraceContour, ClosesAroundAPeak) {
  const MapGrid g = Grid(1, 21, 21);
  const auto c = Sample(
      g, [](double x, double y) { return 100 - (x - 10) * (x - 10) - (y - 9.5) * (y - 9.5); });
  const auto lines = TraceContour(g, c, 64);  // a circle of radius 6
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].front(), lines[0].back());
  for (const PlanPoint& p : lines[0]) EXPECT_NEAR(std::hypot(p.x - 10, p.y - 9.5), 6, 0.1);
  EXPECT_TRUE(TraceContour(g, c, 101).empty());    // above the peak
  EXPECT_TRUE(TraceContour(g, c, -1000).empty());  // below the whole field
}

// One cell, SW and NE above the level, SE and NW below: the centre value decides.
TEST(TraceContour, SplitsASaddleCellByItsCentre) {
  const MapGrid g = Grid(10, 2, 2);
  const std::vector<double> saddle{1, 0, 0, 1};  // SW 1, SE 0, NW 0, NE 1: centre 0.5
  {
    // Centre above: SW and NE join, the lines cut off SE and NW.
    auto lines = TraceContour(g, saddle, 0.4);
    ASSERT_EQ(lines.size(), 2u);
    for (auto& line : lines)
      std::sort(line.begin(), line.end(), [](auto a, auto b) { return a.x < b.x; });
    std::sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a[0].x < b[0].x; });
    EXPECT_EQ(lines[0], (Polyline{{0, 6}, {4, 10}}));  // around NW
    EXPECT_EQ(lines[1], (Polyline{{6, 0}, {10, 4}}));  // around SE
  }
  {
    // Centre below: SW and NE stand apart.
    auto lines = TraceContour(g, saddle, 0.6);
    ASSERT_EQ(lines.size(), 2u);
    for (auto& line : lines)
      std::sort(line.begin(), line.end(), [](auto a, auto b) { return a.x < b.x; });
    std::sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a[0].x < b[0].x; });
    EXPECT_EQ(lines[0], (Polyline{{0, 4}, {4, 0}}));    // around SW
    EXPECT_EQ(lines[1], (Polyline{{6, 10}, {10, 6}}));  // around NE
  }
}

TEST(TraceContour, TwoPeaksMeetAboveTheirPass) {
  const MapGrid g = Grid(1, 41, 21);
  const auto c = Sample(g, [](double x, double y) {
    return std::exp(-((x - 12) * (x - 12) + (y - 10) * (y - 10)) / 30) +
           std::exp(-((x - 28) * (x - 28) + (y - 10) * (y - 10)) / 30);
  });
  const double pass = c[10 * 41 + 20];
  EXPECT_EQ(TraceContour(g, c, pass * 1.05).size(), 2u);
  EXPECT_EQ(TraceContour(g, c, pass * 0.95).size(), 1u);
}

// Whether segments pq and rs cross at a point inside both.
bool Cross(PlanPoint p, PlanPoint q, PlanPoint r, PlanPoint s) {
  auto side = [](PlanPoint a, PlanPoint b, PlanPoint c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  return side(p, q, r) * side(p, q, s) < 0 && side(r, s, p) * side(r, s, q) < 0;
}

TEST(TraceContour, LinesOfTwoLevelsNeverCross) {
  const MapGrid g = Grid(1, 24, 24);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(0, 1);
  std::vector<double> c(g.Nodes());
  for (double& v : c) v = value(random);
  const auto low = TraceContour(g, c, 0.45);
  const auto high = TraceContour(g, c, 0.55);
  int crossings = 0;
  for (const Polyline& a : low)
    for (std::size_t i = 1; i < a.size(); ++i)
      for (const Polyline& b : high)
        for (std::size_t k = 1; k < b.size(); ++k)
          if (Cross(a[i - 1], a[i], b[k - 1], b[k])) ++crossings;
  EXPECT_EQ(crossings, 0);
}

// Every line of a rough field is whole: closed, or from border to border, with each
// step inside one cell.
TEST(TraceContour, LinesOfARoughFieldAreWhole) {
  const MapGrid g = Grid(2, 30, 25);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(0, 1);
  std::vector<double> c(g.Nodes());
  for (double& v : c) v = value(random);
  for (const double level : {0.3, 0.5, 0.7}) {
    SCOPED_TRACE(level);
    const auto lines = TraceContour(g, c, level);
    EXPECT_GT(lines.size(), 10u);
    std::size_t points = 0;
    for (const Polyline& line : lines) {
      ASSERT_GE(line.size(), 2u);
      const bool closed = line.front() == line.back();
      EXPECT_TRUE(closed || (OnBorder(g, line.front()) && OnBorder(g, line.back())));
      for (std::size_t k = 1; k < line.size(); ++k) {
        EXPECT_LE(std::fabs(line[k].x - line[k - 1].x), g.step);
        EXPECT_LE(std::fabs(line[k].y - line[k - 1].y), g.step);
      }
      points += line.size() - (closed ? 1 : 0);
    }
    // Each crossed edge gives one point, shared by the lines of its two cells.
    std::size_t crossed = 0;
    for (int j = 0; j < g.ny; ++j) {
      for (int i = 0; i < g.nx; ++i) {
        const bool here = c[j * g.nx + i] >= level;
        if (i + 1 < g.nx && here != (c[j * g.nx + i + 1] >= level)) ++crossed;
        if (j + 1 < g.ny && here != (c[(j + 1) * g.nx + i] >= level)) ++crossed;
      }
    }
    EXPECT_EQ(points, crossed);
  }
}

}  // namespace
}  // namespace mirtal
