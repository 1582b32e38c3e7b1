/*
 * Checks the figures worked out at chosen points against the map of the same site. The tests build
 * a request, run ComputeSiteMap on it and pass both the request and that map to
 * ComputePointResults, so the two must describe one site. A result lists its fields in the map's
 * order, pollutants first and groups after them, and the indexing into fields and maxima rests on
 * that. Further tests cover the outlines of zones, the calculation points laid along a boundary,
 * and the verdicts drawn from the points' results, down to the exact texts of the refusals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_grid.h"
#include "map/map_points.h"
#include "map_test_grid.h"
#include "map_test_sites.h"
#include "support/gtest_extra.h"

namespace mirtal {
namespace {

// The thread count for the maps; where a test passes another number, it also shows that the result
// does not depend on it.
constexpr unsigned kThreads = 4;

// Sets the place and one common set of plume figures but no emission, so a caller has to give M
// for the pollutants it wants. Callers then override what differs, as the cold points do with w0.
SiteSource Source(SourceKind kind, double X, double Y, double H) {
  SiteSource s;
  s.kind = kind;
  s.X = X;
  s.Y = Y;
  s.H = H;
  s.D = 0.5;
  s.w0 = 4;
  s.Tg = 120;
  s.length = 40;
  s.width = 16;
  return s;
}

// A site with every kind of source, two of them at one place (merged by the scan), a group
// of two pollutants and a background.
SiteMapRequest MixedSite() {
  // Pollutant 1 comes from hot, alike and area (0.4, 0.1 and 0.02), pollutant 3 from hot and cold,
  // pollutant 6 from the area alone, so the fields differ in which sources take part.
  SiteMapRequest r;
  SiteSource hot = Source(SourceKind::kHotPoint, 150, 160, 18);
  hot.M[1] = 0.4;
  hot.M[3] = 0.2;
  SiteSource alike = hot;  // same place and plume: merged with it
  // The copy brought hot's emissions along; they are cleared so that this source adds 0.1 of
  // pollutant 1 and nothing of pollutant 3.
  alike.M = {};
  alike.M[1] = 0.1;
  SiteSource cold = Source(SourceKind::kColdPoint, 260, 120, 8);
  cold.w0 = 0.3;
  cold.M[3] = 0.05;
  SiteSource area = Source(SourceKind::kArea, 210, 230, 2);
  area.rotation = 30;
  area.M[1] = 0.02;
  area.M[6] = 0.01;
  r.sources = {hot, alike, cold, area};
  r.pdk = test::ShippedPdk();
  r.background[1] = 0.03;
  r.background[6] = 0.001;
  r.groups = {{"1+3", {1, 3}}};
  // The step, then the first column and the number of columns, then the same for the rows: x and y
  // both run from -100 to 490.
  r.grid = test::Grid(10, -10, 60, -10, 60);
  return r;
}

SiteMapRequest TypicalSite() {
  SiteMapRequest r;
  r.sources = test::TypicalPass();
  r.pdk = test::ShippedPdk();
  r.groups = {{"pair", {1, 6}}};
  r.background[2] = 0.01;
  // SiteGrid is given the request itself, so the grid is asked for last, when the sources, the
  // limits, the groups and the background are in place.
  r.grid = *SiteGrid(r, 524, 457, 20, 0.05);
  return r;
}

// The request is held as a function, so a site is built inside the running test and not while the
// cases are being registered.
struct SiteCase {
  const char* name;
  std::function<SiteMapRequest()> request;
};

// GoogleTest finds this overload by the argument's type; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }

class AtNodes : public testing::TestWithParam<SiteCase> {};

// Equality of doubles takes 0.0 and -0.0 as the same and a NaN as unlike itself; comparing the
// bits tells the first pair apart and lets the second match.
std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// At every node of a sample, and at each field's highest node, a point's figures are the
// node's to the bit, and at the highest its wind is the map's.
TEST_P(AtNodes, APointsFiguresAreTheNodesToTheBit) {
  const SiteMapRequest r = GetParam().request();
  const SiteMap map = ComputeSiteMap(r, kThreads);
  const MapGrid& g = map.grid;
  // Filled in step: nodes[k] is the index, in the map's arrays, of the node where points[k] lies.
  std::vector<MapPoint> points;
  std::vector<std::size_t> nodes;
  // Every 7th node of every 5th row (through sources, the areas' rectangles, the margin).
  for (int j = 0; j < g.ny; j += 5)
    for (int i = j % 7; i < g.nx; i += 7) {
      // The first column is j % 7, so it shifts from row to row (0, 5, 3, 1, 6 for rows 0, 5, 10,
      // 15, 20) and the sample does not keep to the same columns.
      points.push_back({"", g.X(i), g.Y(j), PointKind::kCalculation});
      // Nodes are stored row by row. The cast comes before the multiplication, so the product is
      // worked in size_t and not in int.
      nodes.push_back(static_cast<std::size_t>(j) * g.nx + i);
    }
  // Pollutants first, then groups: the order of a result's fields, so maxima[f] belongs to
  // fields[f].
  std::vector<FieldMaximum> maxima;
  for (const auto& f : map.pollutants) maxima.push_back(f.maximum);
  for (const auto& f : map.groups) maxima.push_back(f.maximum);
  for (const FieldMaximum& m : maxima) {
    // The maxima go in after the sample, one a field, so they are the last points of the list; the
    // wind checks below find them by counting back from its end.
    points.push_back({"", m.x, m.y, PointKind::kCalculation});
    nodes.push_back(m.node);
  }
  // On another number of threads than the map's: each point's figures are its own.
  const std::vector<PointResult> results = ComputePointResults(r, map, points, 3);
  ASSERT_EQ(results.size(), points.size());
  const std::size_t fields = maxima.size();
  for (std::size_t k = 0; k < points.size(); ++k) {
    ASSERT_EQ(results[k].fields.size(), fields);
    EXPECT_FALSE(results[k].outsideGrid);
    for (std::size_t f = 0; f < fields; ++f) {
      // A pollutant is compared by its concentration and a group by its share, and a group's index
      // starts again from 0 after the pollutants.
      const double node = f < map.pollutants.size()
                              ? map.pollutants[f].c[nodes[k]]
                              : map.groups[f - map.pollutants.size()].share[nodes[k]];
      // An assertion that stops the test, since one wrong figure would likely be followed by a
      // failure for every later node.
      ASSERT_EQ(Bits(results[k].fields[f].value), Bits(node))
          << "point " << k << " (" << points[k].x << ", " << points[k].y << "), field " << f;
    }
  }
  for (std::size_t f = 0; f < fields; ++f) {
    // With 4 fields and N points, field 2 has its highest node at point N - 2. Of that point's
    // fields, only field f is compared, as the other fields have their maxima elsewhere.
    const PointFigure& at = results[points.size() - fields + f].fields[f];
    EXPECT_EQ(at.direction, maxima[f].direction) << "field " << f;
    EXPECT_EQ(at.speed, maxima[f].speed) << "field " << f;
    EXPECT_EQ(at.valueWithBackground, maxima[f].valueWithBackground);
    EXPECT_EQ(at.share, maxima[f].share);
    EXPECT_EQ(at.shareWithBackground, maxima[f].shareWithBackground);
  }
}

INSTANTIATE_TEST_SUITE_P(Sites, AtNodes,
                         testing::Values(SiteCase{"TheTypicalPass", TypicalSite},
                                         SiteCase{"EveryKindAGroupAndBackground", MixedSite}),
                         test::RowName());

// The sources' parts add up to the point's figure, their percents to 100, and each is what
// that source alone gives at the same wind.
TEST(PointContributions, AddUpAndAreEachSourcesOwnFigureAtThatWind) {
  const SiteMapRequest r = MixedSite();
  const SiteMap map = ComputeSiteMap(r, kThreads);
  // None of these lies on a node of the 10 m grid except the last, which is west of the grid's
  // edge at -100.
  const std::vector<MapPoint> points = {{"near the area", 225.5, 251.25, PointKind::kResidential},
                                        {"north-east", 420, 433, PointKind::kSzzBoundary},
                                        {"between", 203.7, 141.2, PointKind::kCalculation},
                                        {"far west, off the grid", -400, 180, PointKind::kCalculation}};
  const std::vector<PointResult> results = ComputePointResults(r, map, points, kThreads);
  EXPECT_TRUE(results[3].outsideGrid);
  EXPECT_FALSE(results[2].outsideGrid);
  for (std::size_t k = 0; k < points.size(); ++k) {
    for (std::size_t f = 0; f < results[k].fields.size(); ++f) {
      const PointFigure& figure = results[k].fields[f];
      SCOPED_TRACE(points[k].name + ", field " + std::to_string(f));
      // The percents divide by the figure and the tolerance below is relative to it, so it has to
      // be above zero first.
      ASSERT_GT(figure.value, 0);
      double sum = 0, percent = 0;
      for (std::size_t s = 0; s < figure.sources.size(); ++s) {
        sum += figure.sources[s].value;
        percent += figure.sources[s].percent;
        // The parts are listed from the largest down; equal parts may stand in either order.
        if (s > 0) {
          EXPECT_GE(figure.sources[s - 1].value, figure.sources[s].value);
        }
      }
      // Room for rounding in the additions alone: 8 epsilon is about 1.8e-15 of the figure.
      EXPECT_NEAR(sum, figure.value, 8 * std::numeric_limits<double>::epsilon() * figure.value);
      EXPECT_NEAR(percent, 100, 1e-9);
      // Each source alone at the point's wind, the direction and speed fixed.
      for (const SourceShare& share : figure.sources) {
        SiteMapRequest alone = r;
        // share.source is an index into the request's own list, so the two sources that the scan
        // merges are still reported, and checked, one by one.
        alone.sources = {r.sources[share.source]};
        if (f >= map.pollutants.size()) {
          // A group needs the emissions of its members together, so nothing is zeroed here.
          alone.groups = r.groups;
        } else {
          alone.groups.clear();
          // A field's index is not a pollutant's number: with pollutants 1 and 3 on the map, field
          // 1 is pollutant 3.
          const int p = map.pollutants[f].pollutant;
          // Hot emits pollutants 1 and 3; with the others zeroed, the one under test is the only
          // field left and is found at index 0 below.
          for (int q = 1; q <= kPollutantCount; ++q)
            if (q != p) alone.sources[0].M[q] = 0;
        }
        // Left free, the wind would be searched again for this source alone and could settle on
        // its own worst one, whose figure is not its part in the total.
        alone.wind.direction = figure.direction;
        alone.wind.speed = figure.speed;
        const PlanPoint at{points[k].x, points[k].y};
        const auto own = ComputePointFigures(alone, {&at, 1}, 1);
        // Groups follow the pollutants, so the single group is the last value.
        const double expected = f >= map.pollutants.size() ? own[0].value.back() : own[0].value[0];
        // The tolerance is relative, so where a source gives nothing its share must be exactly 0.
        EXPECT_NEAR(share.value, expected, 1e-9 * expected) << "source " << share.source;
      }
    }
  }
}

// A point off the grid is worked as a node of a grid that reaches it would be.
TEST(PointContributions, APointOffTheGridIsANodeOfAWiderOne) {
  SiteMapRequest r = MixedSite();
  const SiteMap map = ComputeSiteMap(r, kThreads);
  const std::vector<MapPoint> points = {{"", -400, 180, PointKind::kCalculation}};
  const auto off = ComputePointResults(r, map, points, kThreads);
  ASSERT_TRUE(off[0].outsideGrid);
  // Three columns from -410 to -390 and three rows from 170 to 190, on the same step, which puts
  // the point at the middle node.
  r.grid = test::Grid(10, -41, 3, 17, 3);
  const SiteMap wider = ComputeSiteMap(r, 1);
  const std::size_t node = test::NodeOf(wider.grid, -400, 180);
  // Compared without a tolerance: being off the grid may not change even the last digit.
  EXPECT_EQ(off[0].fields[0].value, wider.pollutants[0].c[node]);
  EXPECT_EQ(off[0].fields.back().value, wider.groups[0].share[node]);
}

// The source is its index in the request's list, and the percent is of the field's whole figure.
struct ExpectedPart {
  std::size_t source;
  double value, percent;
};

// The parts are in the order of the result, the largest first, and are compared one for one.
struct ExpectedField {
  double value, direction, speed;
  std::vector<ExpectedPart> parts;
};

// The figures of expected_points.py: a hot stack and a cold vent, a point between the nodes.
TEST(PointBetweenNodes, AgreesWithTheExactFigures) {
  SiteMapRequest r;
  SiteSource stack = Source(SourceKind::kHotPoint, 262.5, 238.5, 10);
  stack.Tg = 100;
  stack.M[1] = 0.623;
  SiteSource vent = Source(SourceKind::kColdPoint, 300, 200, 6);
  vent.D = 0.3;
  vent.w0 = 6;
  vent.M[1] = 0.02;
  vent.M[3] = 0.01;
  r.sources = {stack, vent};
  r.pdk = test::ShippedPdk();
  r.groups = {{"1+3", {1, 3}}};
  r.grid = test::Grid(10, 0, 60, 0, 50);
  const SiteMap map = ComputeSiteMap(r, kThreads);
  const std::vector<PointResult> results =
      ComputePointResults(r, map, {{"между узлами", 316.3, 166.7, PointKind::kCalculation}}, kThreads);
  // Each field has its own worst wind: pollutant 1 peaks at 324 degrees and the group at 325, so
  // the group's figure cannot be put together from the pollutants' figures. The parts do add up
  // within a field: 0.361186 + 0.023260 = 0.384446. The stack emits no pollutant 3, so the vent
  // has 100 percent there.
  const std::vector<ExpectedField> expected = {
      // pollutant 1
      {0.3844464800595604, 324.0, 1.1994255966186185,
       {{0, 0.361186418680927, 93.94972705302702}, {1, 0.023260061378633446, 6.050272946972977}}},
      // pollutant 3
      {0.026972361573628336, 333.9187376346791, 0.5, {{1, 0.026972361573628336, 100.0}}},
      // the group of 1 and 3, in shares of the ПДК
      {2.7599159573175496, 325.0, 1.1994255966186185,
       {{0, 2.3846487165645236, 86.40294680864993}, {1, 0.3752672407530257, 13.59705319135007}}},
  };
  ASSERT_EQ(results[0].fields.size(), expected.size());
  for (std::size_t f = 0; f < expected.size(); ++f) {
    SCOPED_TRACE("field " + std::to_string(f));
    const PointFigure& got = results[0].fields[f];
    EXPECT_NEAR(got.value, expected[f].value, 1e-14 * expected[f].value);
    // That is 3.6e-10 of a degree, a fixed allowance, since a relative one would vanish near
    // north.
    EXPECT_NEAR(got.direction, expected[f].direction, 1e-12 * 360);
    EXPECT_EQ(got.speed, expected[f].speed);
    ASSERT_EQ(got.sources.size(), expected[f].parts.size());
    for (std::size_t k = 0; k < got.sources.size(); ++k) {
      EXPECT_EQ(got.sources[k].source, expected[f].parts[k].source);
      EXPECT_NEAR(got.sources[k].value, expected[f].parts[k].value,
                  1e-14 * expected[f].parts[k].value);
      EXPECT_NEAR(got.sources[k].percent, expected[f].parts[k].percent, 1e-12);
    }
  }
}

// The default name is the one that the expected messages below quote.
MapZone Zone(std::vector<PlanPoint> vertices, std::string name = "СЗЗ") {
  return {std::move(name), ZoneKind::kSzz, std::move(vertices)};
}

struct ZoneCase {
  const char* name;
  std::vector<PlanPoint> vertices;
  const char* problem;  // nullptr: none
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class Zones : public testing::TestWithParam<ZoneCase> {};

TEST_P(Zones, AreRefusedWithAMessageNamingThem) {
  const ZoneCase& c = GetParam();
  // The number passed is the one the message shows, hence "Зона 2" in the expected texts.
  const auto problem = ZoneProblem(2, Zone(c.vertices));
  // Turning an absent problem into "none" lets a failure print whichever text came back without
  // reading an empty optional.
  if (c.problem) EXPECT_EQ(problem.value_or("none"), c.problem);
  else EXPECT_EQ(problem.value_or("none"), "none");
}

constexpr const char* kFew = "Зона 2 («СЗЗ»): меньше трёх вершин.";
constexpr const char* kCrossing = "Зона 2 («СЗЗ»): стороны пересекаются.";

// The bowtie's sides cross at (50, 50). In the last row the closing side from (100, 0) back to (0,
// 0) runs over the other two, so a flat outline counts as crossing and not as too few vertices.
INSTANTIATE_TEST_SUITE_P(
    Polygons, Zones,
    testing::Values(
        ZoneCase{"Triangle", {{0, 0}, {100, 0}, {0, 80}}, nullptr},
        ZoneCase{"ConcaveL", {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}}, nullptr},
        ZoneCase{"Empty", {}, kFew},
        ZoneCase{"TwoVertices", {{0, 0}, {10, 0}}, kFew},
        ZoneCase{"Bowtie", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, kCrossing},
        // A vertex on a side that is not its own: touching counts as crossing.
        ZoneCase{"VertexOnASide", {{0, 0}, {100, 0}, {100, 100}, {50, 0}, {0, 100}}, kCrossing},
        ZoneCase{"RepeatedVertex", {{0, 0}, {100, 0}, {100, 0}, {0, 100}}, kCrossing},
        ZoneCase{"TurnsBackAlongItself", {{0, 0}, {100, 0}, {50, 0}, {50, 50}}, kCrossing},
        ZoneCase{"AllOnOneLine", {{0, 0}, {50, 0}, {100, 0}}, kCrossing}),
    test::RowName());

TEST(CalculationPoints, TypedFirstThenEachBoundarysVerticesAndEverySpacing) {
  AssessmentPlaces places;
  places.points = {{"Дом", -300, 10, PointKind::kResidential}};
  // The residential zone gives no points of its own but still takes number 1, which is why the
  // names below begin with "СЗЗ 2-".
  places.zones = {{"Жильё", ZoneKind::kResidential, {{-320, 0}, {-280, 0}, {-280, 40}}},
                  Zone({{0, 0}, {100, 0}, {100, 100}, {0, 100}})};
  // The spacing runs on round the corners: the point at 120 m is (100, 20), not (100, 30). At 300
  // m a vertex and a multiple of 30 fall together and give one point, so 14 multiples and the
  // vertices at 100 and 200 m make 16.
  places.boundarySpacing = 30;
  const std::vector<MapPoint> points = CalculationPoints(places);
  // Along the 400 m from (0, 0): the vertices at 0, 100, 200 and 300 m and every 30 m.
  const std::vector<PlanPoint> expected = {
      {0, 0},    {30, 0},   {60, 0},   {90, 0},   {100, 0},  {100, 20}, {100, 50}, {100, 80},
      {100, 100}, {90, 100}, {60, 100}, {30, 100}, {0, 100},  {0, 70},   {0, 40},   {0, 10}};
  ASSERT_EQ(points.size(), 1 + expected.size());
  EXPECT_EQ(points[0], places.points[0]);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const MapPoint& p = points[k + 1];
    EXPECT_EQ(p.name, "СЗЗ 2-" + std::to_string(k + 1));
    EXPECT_EQ(p.kind, PointKind::kSzzBoundary);
    EXPECT_NEAR(p.x, expected[k].x, 1e-9) << k;
    EXPECT_NEAR(p.y, expected[k].y, 1e-9) << k;
  }
  // A spacing that is the side's length gives the vertices once each.
  places.boundarySpacing = 100;
  EXPECT_EQ(CalculationPoints(places).size(), 1 + 4u);
}

TEST(CalculationPoints, TheSpacingMustBeAboveZeroAndNotMakeMillions) {
  AssessmentPlaces places;
  places.zones = {Zone({{0, 0}, {100, 0}, {100, 100}, {0, 100}})};
  EXPECT_EQ(PlacesProblem(places).value_or("none"), "none");
  // NaN compares false with everything, so a check for "zero or below" alone would let it through.
  for (const double spacing : {0.0, -5.0, std::nan("")}) {
    places.boundarySpacing = spacing;
    EXPECT_EQ(PlacesProblem(places).value_or("none"),
              "Шаг точек на границе СЗЗ должен быть больше 0 м.");
  }
  // 400 m of boundary at 0.01 m would be 40000 points.
  places.boundarySpacing = 0.01;
  EXPECT_EQ(PlacesProblem(places).value_or("none"),
            "Шаг точек на границе СЗЗ слишком мал: точек было бы больше 10000.");
}

// One source inside the boundary, off its middle, its emission set so that only the boundary
// point nearest to it goes past 1 ПДК; the residential point far away stays within.
TEST(VerdictsTest, ABoundaryCrossingOnePdkAtOnePointOnly) {
  SiteMapRequest r;
  SiteSource s = Source(SourceKind::kHotPoint, 143, 127, 10);
  s.M[1] = 1;
  r.sources = {s};
  r.pdk = test::ShippedPdk();
  // Adds 0.2 to the share at every point, which leaves 0.8 for the source before the limit is
  // reached.
  r.background[1] = 0.2 * r.pdk[1];
  r.grid = test::Grid(10, -5, 40, -5, 30);
  AssessmentPlaces places;
  places.zones = {Zone({{0, 0}, {200, 0}, {200, 200}, {0, 200}})};
  places.points = {{"Дом", -500, 100, PointKind::kResidential}};
  const std::vector<MapPoint> points = CalculationPoints(places);
  // The map is worked anew for each request, because the emission changes between the two runs.
  auto shares = [&](const SiteMapRequest& request) {
    const SiteMap map = ComputeSiteMap(request, kThreads);
    return ComputePointResults(request, map, points, kThreads);
  };
  std::vector<PointResult> results = shares(r);
  // The two highest shares without background, and the emission that puts 1 between them.
  double first = 0, second = 0;
  for (const PointResult& p : results)
    if (p.point.kind == PointKind::kSzzBoundary) {
      // Keeps the two highest shares. A tie for the highest leaves second equal to first, and the
      // assertion below then stops the test, as no emission could part them.
      const double v = p.fields[0].share;
      if (v > first) {
        second = first;
        first = v;
      } else if (v > second) {
        second = v;
      }
    }
  ASSERT_GT(first, second);
  // Shares grow in proportion to the emission, which was 1. With 0.5 and 0.3 the new emission is
  // 2, the shares become 1.0 and 0.6, and with the background 1.2 and 0.8: one over the limit, one
  // under.
  r.sources[0].M[1] = 0.8 * 2 / (first + second);
  results = shares(r);
  std::size_t worst = 0, over = 0;
  for (std::size_t k = 0; k < results.size(); ++k) {
    if (results[k].point.kind != PointKind::kSzzBoundary) continue;
    if (results[k].fields[0].shareWithBackground > 1) ++over;
    // The search starts at point 0, which is the residential one, so the first boundary point
    // replaces it whatever its share.
    if (results[k].fields[0].shareWithBackground > results[worst].fields[0].shareWithBackground ||
        results[worst].point.kind != PointKind::kSzzBoundary)
      worst = k;
  }
  ASSERT_EQ(over, 1u);
  EXPECT_EQ(LargestShare(results[worst]), results[worst].fields[0].shareWithBackground);
  const std::vector<ZoneVerdict> verdicts = Verdicts(results);
  // One verdict for each kind of place, the boundary first; its point is an index into the
  // results.
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[0].kind, PointKind::kSzzBoundary);
  EXPECT_EQ(verdicts[0].field, 0u);
  EXPECT_EQ(verdicts[0].point, worst);
  EXPECT_EQ(verdicts[0].shareWithBackground, results[worst].fields[0].shareWithBackground);
  EXPECT_FALSE(verdicts[0].withinLimit);
  EXPECT_EQ(verdicts[1].kind, PointKind::kResidential);
  EXPECT_EQ(verdicts[1].point, 0u);
  EXPECT_TRUE(verdicts[1].withinLimit);
  EXPECT_LT(verdicts[1].shareWithBackground, 1);
  EXPECT_GT(verdicts[1].shareWithBackground, 0.2);  // the background alone
}

}  // namespace
}  // namespace mirtal
