#include "map/concentration_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include "core/error.h"
#include "dispersion/dispersion.h"
#include "map/contours.h"
#include "map_test_grid.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

void ExpectClose(double actual, double expected, double relative = 1e-12) {
  EXPECT_NEAR(actual, expected, relative * std::fabs(expected));
}

// The site's own source of the concentration window, somewhere on the plan.
MapSource WindowSource(double X, double Y, double M = 1) {
  return {X, Y, kSourceHeight, kMouthDiameter, kExitVelocity, kGasTemperature, M};
}

using test::Grid;

// The value at the node lying at (x, y) m.
double At(const ConcentrationField& f, double x, double y) {
  return f.c.at(test::NodeOf(f.grid, x, y));
}

MapWind Fixed(double direction, double speed) {
  MapWind w;
  w.direction = direction;
  w.speed = speed;
  return w;
}

TEST(MapFormulas, SpeedRatiosMeetAtTheirJoins) {
  // r and p are joined at k = 1, where both give the values at the dangerous speed.
  EXPECT_NEAR(ConcentrationRatio(1), 1, 1e-15);
  EXPECT_NEAR(ConcentrationRatio(1 + 1e-9), ConcentrationRatio(1), 1e-12);
  EXPECT_NEAR(DistanceRatio(1), 1, 1e-15);
  EXPECT_NEAR(DistanceRatio(1 + 1e-9), DistanceRatio(1), 1e-9);
  // At k = 0.25 the method's 8.43 leaves p a step of 8.43·0.75⁵ − 2 = 0.000478515625.
  EXPECT_EQ(DistanceRatio(0.25), 3);
  EXPECT_NEAR(DistanceRatio(0.25 + 1e-12), 3.000478515625, 1e-10);
  // r rises to 1 at the dangerous speed and falls on either side.
  EXPECT_LT(ConcentrationRatio(0.5), 1);
  EXPECT_LT(ConcentrationRatio(2), 1);
  EXPECT_NEAR(ConcentrationRatio(2), 6.0 / 8, 1e-15);
}

struct SpeedRow {
  const char* name;
  double f, vm, vmPrime, um;
};

void PrintTo(const SpeedRow& row, std::ostream* os) { *os << row.name; }

class DangerousSpeedTest : public testing::TestWithParam<SpeedRow> {};

TEST_P(DangerousSpeedTest, FollowsTheLiftOfTheSource) {
  const SpeedRow& row = GetParam();
  EXPECT_DOUBLE_EQ(DangerousSpeed(row.f, row.vm, row.vmPrime), row.um);
}

INSTANTIATE_TEST_SUITE_P(Branches, DangerousSpeedTest,
                         testing::Values(SpeedRow{"HotWeakLift", 1, 0.4, 0.26, 0.5},
                                         SpeedRow{"HotAtHalf", 1, 0.5, 0.26, 0.5},
                                         SpeedRow{"HotMiddle", 1, 1.2, 0.26, 1.2},
                                         SpeedRow{"HotAtTwo", 4, 2, 0.26, 2},
                                         SpeedRow{"HotStrongLift", 4, 3, 0.26, 3 * (1 + 0.12 * 2)},
                                         SpeedRow{"ColdWeakLift", 100, 3, 0.5, 0.5},
                                         SpeedRow{"ColdMiddle", 160, 0.2, 1.5, 1.5},
                                         SpeedRow{"ColdStrongLift", 160, 0.2, 2.5, 2.2 * 2.5}),
                         test::RowName());

TEST(MapFormulas, DefaultSourceIsOnTheMiddleBranch) {
  const SourcePlume p = PlumeOf(WindowSource(0, 0), MapWeather{});
  const DispersionResult r = ComputeDispersion(1, 20, 1);
  EXPECT_EQ(p.Cm, r.Cm);
  EXPECT_EQ(p.Xm, r.Xm);
  EXPECT_EQ(p.um, r.vm);  // 0.5 < vm ≤ 2
}

TEST(MapSpeeds, ScanHalfMetreStepsAndEachDangerousSpeed) {
  const SourcePlume a{0, 0, 1, 50, 1.2};
  const SourcePlume b{0, 0, 1, 50, 9.5};  // beyond u*: the scan's top speed stands in
  MapWind wind;
  wind.uStar = 3.2;
  EXPECT_EQ(ScannedSpeeds({a, b}, wind), (std::vector<double>{0.5, 1, 1.2, 1.5, 2, 2.5, 3, 3.2}));
  wind.uStar = 2;
  const SourcePlume c{0, 0, 1, 50, 1.5};  // on a step already
  EXPECT_EQ(ScannedSpeeds({c}, wind), (std::vector<double>{0.5, 1, 1.5, 2}));
  wind.speed = 4;
  EXPECT_EQ(ScannedSpeeds({a, b}, wind), (std::vector<double>{4}));
}

TEST(MapGridTest, CoversThePlanAndTwiceTheLongestReachInWholeSteps) {
  // The default source reaches its maximum at 75.996 m: 151.99 m is 31 steps of 5 m.
  const SourcePlume site = PlumeOf(WindowSource(262.5, 238.5), MapWeather{});
  const auto g = GridOver(524, 457, 5, {site});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->i0, -31);
  EXPECT_EQ(g->j0, -31);
  EXPECT_EQ(g->nx, 105 + 62 + 1);  // 524 m is 104.8 steps, so 105 reach past it
  EXPECT_EQ(g->ny, 92 + 62 + 1);
  EXPECT_EQ(g->X(0), -155);
  EXPECT_EQ(g->X(g->nx - 1), 680);
  // A step that divides the plan ends on its far edge.
  const auto whole = GridOver(500, 400, 50, {site});
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->X(whole->nx - 1), 500 + 200);
  EXPECT_EQ(whole->Y(whole->ny - 1), 400 + 200);
}

// The site's source under the gypsum dust's second emission, with 0.05 of its ПДК of 0.15.
struct LowestDefaultLine {
  MapSource source = WindowSource(262.5, 238.5, 0.623);
  LowestLine lowest{0.05 * 0.15, {}, {}};
};

TEST(MapGridTest, WidensUntilTheLowestLevelCloses) {
  const LowestDefaultLine d;
  // The axis stays at 0.05 ПДК out to 2027.17 m (expected_map_export.py). The northern edge
  // is the nearest, 457 m in whole steps of 25 m being 475: 236.5 m + 72 steps reach past it.
  const auto g = GridOver(524, 457, 25, {PlumeOf(d.source, {})}, nullptr, &d.lowest);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->i0, -72);
  EXPECT_EQ(g->j0, -72);
  EXPECT_EQ(g->nx, 21 + 144 + 1);
  EXPECT_EQ(g->ny, 19 + 144 + 1);
  // Over every wind the level's lines then close and the whole edge stays below it.
  const auto field = ComputeConcentrationMap({d.source}, {}, {}, *g, 4);
  const auto lines = TraceContour(*g, field.c, d.lowest.level);
  ASSERT_FALSE(lines.empty());
  for (const Polyline& line : lines) EXPECT_EQ(line.front(), line.back());
  double edge = 0;
  for (int i = 0; i < g->nx; ++i)
    for (const int j : {0, g->ny - 1}) edge = std::max(edge, field.c[j * g->nx + i]);
  for (int j = 0; j < g->ny; ++j)
    for (const int i : {0, g->nx - 1}) edge = std::max(edge, field.c[j * g->nx + i]);
  EXPECT_LT(edge, d.lowest.level);
  EXPECT_GT(edge, 0.5 * d.lowest.level);  // and is not far below it
}

TEST(MapGridTest, TheSourcesAddUpAtTheEdge) {
  // Two sources at one point reach as far as one with their emissions together.
  const LowestDefaultLine d;
  MapSource half = d.source;
  half.M /= 2;
  const SourcePlume one = PlumeOf(half, {});
  const auto pair = GridOver(524, 457, 25, {one, one}, nullptr, &d.lowest);
  const auto whole = GridOver(524, 457, 25, {PlumeOf(d.source, {})}, nullptr, &d.lowest);
  ASSERT_TRUE(pair && whole);
  EXPECT_EQ(pair->i0, whole->i0);
  const auto alone = GridOver(524, 457, 25, {one}, nullptr, &d.lowest);
  EXPECT_GT(alone->i0, pair->i0);
}

TEST(MapGridTest, ALevelAboveTheMaximumLeavesTheLeastMargin) {
  LowestDefaultLine d;
  d.lowest.level = PlumeOf(d.source, {}).Cm * 1.01;
  const auto g = GridOver(524, 457, 5, {PlumeOf(d.source, {})}, nullptr, &d.lowest);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->i0, -31);
}

TEST(MapGridTest, WidensNoFurtherThanTheNodeLimit) {
  LowestDefaultLine d;
  d.lowest.level = 1e-12;
  double nodes = 0;
  const auto g = GridOver(524, 457, 5, {PlumeOf(d.source, {})}, &nodes, &d.lowest);
  ASSERT_TRUE(g);
  EXPECT_EQ(nodes, 168.0 * 155.0);  // the least grid's, which the limit is checked on
  EXPECT_LE(g->Nodes(), 4e6);
  EXPECT_GT((g->nx + 2.0) * (g->ny + 2.0), 4e6);
  // A step too fine for even the least margin is refused as before.
  EXPECT_FALSE(GridOver(524, 457, 0.2, {PlumeOf(d.source, {})}, nullptr, &d.lowest));
}

TEST(MapGridTest, RefusesMoreThanFourMillionNodes) {
  const SourcePlume site = PlumeOf(WindowSource(0, 0), MapWeather{});
  double nodes = 0;
  EXPECT_FALSE(GridOver(524, 457, 0.2, {site}, &nodes));
  EXPECT_GT(nodes, 4e6);
  // 2000 × 2000 nodes are just allowed.
  EXPECT_TRUE(GridOver(1999, 1999, 1, {}, &nodes));
  EXPECT_EQ(nodes, 4e6);
  EXPECT_FALSE(GridOver(2000, 1999, 1, {}));
}

TEST(ConcentrationMap, AxisAtTheDangerousSpeedIsTheConcentrationWindowsProfile) {
  const DispersionResult r = ComputeDispersion(1, 20, 1);
  const SourcePlume p = PlumeOf(WindowSource(0, 0), MapWeather{});
  // Wind from the north: the plume runs down the column of nodes below the source.
  const auto field =
      ComputeConcentrationMap({WindowSource(0, 0)}, MapWeather{}, Fixed(0, p.um),
                              Grid(kProfileStep, 0, 1, -kProfilePoints, kProfilePoints + 1), 2);
  for (int i = 0; i < kProfilePoints; ++i) {
    SCOPED_TRACE(r.x[i]);
    ExpectClose(At(field, 0, -r.x[i]), r.c[i]);
  }
  EXPECT_EQ(At(field, 0, 0), 0);  // at the source itself
  // A node at Xm downwind holds Cm, whichever way the wind blows along its axis.
  const auto peak = ComputeConcentrationMap({WindowSource(0, 0)}, MapWeather{}, Fixed(270, p.um),
                                            Grid(r.Xm, 1, 1, 0, 1), 1);
  ExpectClose(peak.c[0], r.Cm);
}

TEST(ConcentrationMap, OneSourceOverAllWindsIsRadiallySymmetric) {
  const MapSource source = WindowSource(0, 0);
  const SourcePlume plume = PlumeOf(source, MapWeather{});
  const MapWind scan;  // every direction, the dangerous speeds up to 7 m/s
  const auto field =
      ComputeConcentrationMap({source}, MapWeather{}, scan, Grid(10, -15, 31, -15, 31), 3);
  for (const double R : {50.0, 130.0, 100.0}) {
    SCOPED_TRACE(R);
    // The largest axis concentration at that distance over the speeds of the scan.
    double expected = 0;
    for (const double u : ScannedSpeeds({plume}, scan)) {
      const auto axis =
          ComputeConcentrationMap({source}, MapWeather{}, Fixed(180, u), Grid(R, 0, 1, 1, 1), 1);
      expected = std::max(expected, axis.c[0]);
    }
    const double a = R == 50 ? 30 : R == 130 ? 50 : 60;  // a² + b² = R² on whole tens
    const double b = R == 50 ? 40 : R == 130 ? 120 : 80;
    for (const auto& [x, y] : {std::pair{R, 0.0}, {0.0, -R}, {a, b}, {-b, a}, {-a, -b}, {b, -a}}) {
      SCOPED_TRACE(testing::Message() << x << ", " << y);
      ExpectClose(At(field, x, y), expected);
    }
  }
}

struct ExpectedNode {
  double x, y, c;
};

// Worked out by expected_map.py.
TEST(ConcentrationMap, TwoSourcesAtChosenNodesAgreeWithTheExactFigures) {
  const std::vector<MapSource> sources{{100, 100, 10, 0.5, 4, 100, 0.4},
                                       {180, 160, 25, 1.2, 7, 140, 1.1}};
  struct Case {
    const char* name;
    double F;
    MapWind wind;
    MapGrid grid;
    std::vector<ExpectedNode> nodes;
  };
  MapWind fixedDirection;
  fixedDirection.direction = 30;
  const Case cases[] = {
      {"AllWinds",
       1,
       MapWind{},
       Grid(10, 0, 41, 0, 41),
       {{100, 40, 0.23543298774562026217},
        {250, 100, 0.18529987991796610546},
        {140, 130, 0.21410452259750742749},
        {0, 300, 0.13591537582585233029},
        {400, 400, 0.094320846583736173804}}},
      // Above 5 m/s the crosswind spread takes 5 for the speed.
      {"FixedWind",
       1,
       Fixed(250, 6),
       Grid(10, 0, 41, 0, 41),
       {{300, 170, 0.072922910266778210037},
        {250, 150, 0.074493716760248165568},
        {400, 250, 0.043715958042842211982},
        {200, 100, 0.00010455425960728779687},
        {160, 140, 0.0021273694964368948543}}},
      {"FixedDirection",
       1,
       fixedDirection,
       Grid(10, 0, 41, 0, 41),
       {{50, 10, 0.2306463936044835667},
        {120, 40, 0.016668422058725898939},
        {0, 0, 0.09202180741723593245},
        {90, 60, 0.07525615544170395434}}},
      // Beyond 8·Xmu a heavy dust falls off by its own factor.
      {"HeavyDust",
       2,
       Fixed(180, 2),
       Grid(10, 10, 9, 110, 11),
       {{100, 1100, 0.031600670473418064904},
        {150, 1200, 0.029242299113277826518},
        {180, 1150, 0.031211195919901979779}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapWeather weather;
    weather.F = c.F;
    const auto field = ComputeConcentrationMap(sources, weather, c.wind, c.grid, 4);
    for (const ExpectedNode& node : c.nodes) {
      SCOPED_TRACE(testing::Message() << node.x << ", " << node.y);
      ExpectClose(At(field, node.x, node.y), node.c);
    }
  }
}

// Three sources of different heights, over every wind, on a grid that does not fill its
// last blocks.
struct ThreeSources {
  std::vector<MapSource> sources{
      WindowSource(100, 100, 0.5), {220, 130, 20, 1, 6, 120, 2}, {150, 240, 6, 0.3, 3, 60, 0.2}};
  MapGrid grid = Grid(7, -5, 61, -3, 50);
};

TEST(ConcentrationMap, EveryThreadCountGivesTheSameFigures) {
  const ThreeSources t;
  const auto one = ComputeConcentrationMap(t.sources, MapWeather{}, MapWind{}, t.grid, 1);
  const auto many = ComputeConcentrationMap(t.sources, MapWeather{}, MapWind{}, t.grid, 7);
  EXPECT_EQ(one.c, many.c);
  EXPECT_EQ(one.maxNode, many.maxNode);
  EXPECT_GT(one.max, 0);
}

// Leaving out the directions that raise no node's best changes no figure, to the bit.
TEST(ConcentrationMap, TheScanWithDirectionsLeftOutGivesTheFullScansFigures) {
  const ThreeSources t;
  MapWeather dust;
  dust.F = 2.5;
  MapWind fast;
  fast.speed = 6;
  MapWind gentle;
  gentle.uStar = 3;
  struct Case {
    const char* name;
    std::vector<MapSource> sources;
    MapWeather weather;
    MapWind wind;
    MapGrid grid;
  };
  const Case cases[] = {
      {"OneSource", {WindowSource(262.5, 238.5, 0.623)}, {}, {}, Grid(20, -60, 147, -60, 143)},
      {"ThreeSources", t.sources, {}, {}, Grid(10, -40, 120, -40, 110)},
      {"HeavyDustAtSixMetres", t.sources, dust, fast, Grid(10, -40, 120, -40, 110)},
      {"GentleWinds", t.sources, {}, gentle, Grid(15, -30, 70, -30, 70)},
      {"SourcesOnNodes",
       {WindowSource(100, 100), WindowSource(160, 100, 3)},
       {},
       {},
       Grid(5, -20, 90, -10, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto full =
        ComputeConcentrationMap(c.sources, c.weather, c.wind, c.grid, 4, nullptr, MapScan::kFull);
    const auto skipping = ComputeConcentrationMap(c.sources, c.weather, c.wind, c.grid, 4);
    EXPECT_EQ(skipping.c, full.c);
    EXPECT_EQ(skipping.maxNode, full.maxNode);
    EXPECT_EQ(skipping.maxDirection, full.maxDirection);
    EXPECT_EQ(skipping.maxSpeed, full.maxSpeed);
  }
}

TEST(ConcentrationMap, TheMaximumNamesTheWindThatGivesIt) {
  const ThreeSources t;
  const auto field = ComputeConcentrationMap(t.sources, MapWeather{}, MapWind{}, t.grid, 4);
  EXPECT_EQ(field.max, *std::max_element(field.c.begin(), field.c.end()));
  const int i = static_cast<int>(field.maxNode % t.grid.nx);
  const int j = static_cast<int>(field.maxNode / t.grid.nx);
  // That one wind alone gives the maximum at its node again.
  const auto alone =
      ComputeConcentrationMap(t.sources, MapWeather{}, Fixed(field.maxDirection, field.maxSpeed),
                              Grid(t.grid.step, t.grid.i0 + i, 1, t.grid.j0 + j, 1), 1);
  ExpectClose(alone.c[0], field.max);
}

TEST(ConcentrationMap, ACancelledRunStopsWithoutFigures) {
  const ThreeSources t;
  MapProgress progress;
  progress.cancel = true;
  const auto field =
      ComputeConcentrationMap(t.sources, MapWeather{}, MapWind{}, t.grid, 4, &progress);
  EXPECT_TRUE(field.cancelled);
  EXPECT_EQ(progress.done, 0u);
  EXPECT_GT(progress.total, 0u);
}

TEST(ConcentrationMap, ProgressCountsEveryBlock) {
  const ThreeSources t;
  MapProgress progress;
  const auto field =
      ComputeConcentrationMap(t.sources, MapWeather{}, MapWind{}, t.grid, 3, &progress);
  EXPECT_FALSE(field.cancelled);
  EXPECT_EQ(progress.done.load(), progress.total.load());
  EXPECT_EQ(progress.total, 8u * 7u);  // 61 × 50 nodes in blocks of 8 × 8
}

TEST(ConcentrationMap, FaultsStopTheRunWithTheUsualMessage) {
  // Gas no warmer than the air fails in the single-source formulas.
  MapSource cold = WindowSource(0, 0);
  cold.Tg = 20;
  EXPECT_THROW_MSG(ComputeConcentrationMap({cold}, MapWeather{}, MapWind{}, Grid(5, 0, 3, 0, 3), 2),
                   Error, "Floating point division by zero");
  // Coordinates no plan has overflow inside the worker threads' loops.
  EXPECT_THROW_MSG(ComputeConcentrationMap({WindowSource(1e200, 0)}, MapWeather{}, MapWind{},
                                           Grid(5, 0, 20, 0, 20), 4),
                   Error, "Floating point overflow");
}

}  // namespace
}  // namespace mirtal
