#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/numbers.h"
#include "dispersion/dispersion.h"
#include "emissions/emission_formulas.h"
#include "map/concentration_map.h"
#include "map/pass_sources.h"
#include "store/ini_file.h"
#include "support/gtest_extra.h"
#include "map_test_grid.h"
#include "map_test_sites.h"
#include "support/shipped_reference.h"

namespace mirtal {
namespace {

void ExpectClose(double actual, double expected, double relative = 1e-12) {
  EXPECT_NEAR(actual, expected, relative * std::fabs(expected));
}

using test::Grid;

// The one node at (x, y), whose field's maximum names its wind.
MapGrid NodeAt(double step, double x, double y) {
  return Grid(step, static_cast<int>(std::lround(x / step)), 1,
              static_cast<int>(std::lround(y / step)), 1);
}

double At(const MapGrid& g, const NodeValues& c, double x, double y) { return c[test::NodeOf(g, x, y)]; }

SiteSource Cold(double X, double Y, double H, double D, double w0) {
  SiteSource s;
  s.kind = SourceKind::kColdPoint;
  s.X = X;
  s.Y = Y;
  s.H = H;
  s.D = D;
  s.w0 = w0;
  return s;
}

SiteSource Hot(double X, double Y, double H, double D, double w0, double Tg) {
  SiteSource s = Cold(X, Y, H, D, w0);
  s.kind = SourceKind::kHotPoint;
  s.Tg = Tg;
  return s;
}

SiteSource Area(double X, double Y, double length, double width, double rotation, double H) {
  SiteSource s;
  s.kind = SourceKind::kArea;
  s.X = X;
  s.Y = Y;
  s.H = H;
  s.length = length;
  s.width = width;
  s.rotation = rotation;
  return s;
}

using test::ShippedPdk;
using test::TypicalPass;

// The figures of expected_sources.py.

struct ColdRow {
  const char* name;
  double H, D, w0;
  double Cm, Xm, um;
};

void PrintTo(const ColdRow& row, std::ostream* os) { *os << row.name; }

class ColdForms : public testing::TestWithParam<ColdRow> {};

// Each double as the formulas keep it, to the bit: M = 1 g/s, A = 200, F = 1, η = 1.
TEST_P(ColdForms, AgreeWithTheExactFigures) {
  const ColdRow& row = GetParam();
  const ColdSourceValues v = ColdSource(row.H, row.D, row.w0, 1, MapWeather{});
  EXPECT_EQ(v.Cm, row.Cm);
  EXPECT_EQ(v.Xm, row.Xm);
  EXPECT_EQ(v.um, row.um);
}

INSTANTIATE_TEST_SUITE_P(
    BandsOfVmPrime, ColdForms,
    testing::Values(
        // v′m = 0.5 belongs to the band d = 5.7, um = 0.5, not to the very-low-speed form.
        ColdRow{"AtHalf", 13, 1, 5, 0.45777282512758471, 74.100000000000009, 0.5},
        ColdRow{"Middle", 10, 1, 5, 0.58220044669077986, 74.099999999999994, 0.65000000000000002},
        ColdRow{"Strong", 10, 2, 10, 0.073873180666961871, 257.99224794555363,
                5.7200000000000006},
        ColdRow{"VeryLow", 10, 0.5, 4, 0.83548599005030022, 57.0, 0.5}),
    test::RowName());

// Worked by hand (ond86 forms): H = 10 m, D = 1 m, w0 = 5 m/s, M = 1 g/s.
TEST(ColdSourceTest, TheMiddleBandByHand) {
  const ColdSourceValues v = ColdSource(10, 1, 5, 1, MapWeather{});
  EXPECT_EQ(v.V1, 3.9269908169872414);  // 5π/4
  EXPECT_EQ(v.vmPrime, 0.65000000000000002);
  EXPECT_FALSE(v.veryLowSpeed);
  EXPECT_EQ(v.n, 1.97027);                 // 0.532·0.65² − 2.13·0.65 + 3.13
  EXPECT_EQ(v.K, 0.031830988618379068);    // 1 / (10π)
  EXPECT_EQ(v.Cm, 0.58220044669077986);    // 200·1.97027·K / 10^(4/3)
  EXPECT_EQ(v.d, 7.4100000000000001);      // 11.4·v′m
  EXPECT_EQ(v.Xm, 74.099999999999994);     // 10·d lies halfway between doubles: to the even one
  EXPECT_EQ(v.um, v.vmPrime);
  // Gas no warmer than the air changes nothing: Tg takes no part.
  const ColdSourceValues wide = ColdSource(10, 1, 5, 2, MapWeather{});
  EXPECT_EQ(wide.Xm, v.Xm);
  ExpectClose(wide.Cm, 2 * v.Cm, 1e-15);
}

TEST(ColdSourceTest, TheVeryLowSpeedFormByHand) {
  const ColdSourceValues v = ColdSource(10, 0.5, 4, 1, MapWeather{});
  EXPECT_EQ(v.vmPrime, 0.26000000000000001);  // 1.3·4·0.5 / 10
  EXPECT_TRUE(v.veryLowSpeed);
  EXPECT_EQ(v.Cm, 0.83548599005030022);  // 200·0.9 / 10^(7/3)
  EXPECT_EQ(v.Xm, 57);                   // (5 − 1)/4 · 5.7 · 10
  EXPECT_EQ(v.um, 0.5);
  // An area source's sub-source has the same form.
  const SourcePlume cell = AreaCellPlume(10, 1, MapWeather{});
  EXPECT_EQ(cell.Cm, v.Cm);
  EXPECT_EQ(cell.Xm, v.Xm);
  EXPECT_EQ(cell.um, v.um);
  const SourcePlume low = AreaCellPlume(2, 1, MapWeather{});
  EXPECT_EQ(low.Cm, 35.716523669284491);
  EXPECT_EQ(low.Xm, 11.4);
}

TEST(ColdSourceTest, TheHotKindKeepsTheConcentrationWindowsFormulas) {
  // Its plume is the concentration window's, for each pollutant's own M.
  SiteMapRequest r;
  r.sources = {Hot(0, 0, kSourceHeight, kMouthDiameter, kExitVelocity, kGasTemperature)};
  r.sources[0].M[3] = 0.011;
  r.pdk = ShippedPdk();
  const DispersionResult d = ComputeDispersion(0.011, 20, 1);
  const SourcePlume p = PlumeOf({0, 0, kSourceHeight, kMouthDiameter, kExitVelocity,
                                 kGasTemperature, 0.011},
                                MapWeather{});
  EXPECT_EQ(p.Cm, d.Cm);
  EXPECT_EQ(p.Xm, d.Xm);
  // Along the wind from the north at the dangerous speed, the concentration window's profile.
  r.wind.direction = 0;
  r.wind.speed = p.um;
  r.grid = Grid(kProfileStep, 0, 1, -kProfilePoints, kProfilePoints + 1);
  const SiteMap map = ComputeSiteMap(r, 2);
  ASSERT_EQ(map.pollutants.size(), 1u);
  EXPECT_EQ(map.pollutants[0].pollutant, 3);
  for (int i = 0; i < kProfilePoints; ++i) {
    SCOPED_TRACE(d.x[i]);
    ExpectClose(At(r.grid, map.pollutants[0].c, 0, -d.x[i]), d.c[i]);
  }
}

struct ExpectedWind {
  double x, y, direction, speed, c;
};

// The v′m = 0.65 source at (0, 0) over every wind: each node's maximum and its wind.
TEST(ColdSourceTest, OnTheMapAgreesWithTheExactFigures) {
  SiteMapRequest r;
  r.sources = {Cold(0, 0, 10, 1, 5)};
  r.sources[0].M[1] = 1;
  r.pdk[1] = 1;
  const ExpectedWind nodes[] = {{0, -60, 0.0, 0.65000000000000002, 0.56844541151299247},
                                {50, 80, 212.0053832080835, 0.65000000000000002, 0.54338643842174295},
                                {-200, 30, 98.530765609948133, 1.0, 0.34286785588316193}};
  for (const ExpectedWind& n : nodes) {
    SCOPED_TRACE(testing::Message() << n.x << ", " << n.y);
    r.grid = NodeAt(10, n.x, n.y);
    const FieldMaximum m = ComputeSiteMap(r, 1).pollutants.at(0).maximum;
    ExpectClose(m.value, n.c);
    EXPECT_NEAR(m.direction, n.direction, 1e-9);
    EXPECT_EQ(m.speed, n.speed);
  }
}

// The script's area source: 60 × 20 m at (200, 150), its length turned 30° clockwise from
// the east, 2 m high, 0.3 g/s; each node's cells as the program subdivides the rectangle
// there, the straight winds blowing from its centre.
struct ExpectedAreaNode {
  double x, y;
  int level, along, across;
  double fixedWind;  // from 250° at 1 m/s
  double direction, speed, c;
};

TEST(AreaSourceTest, AgreesWithTheExactFigures) {
  SiteMapRequest r;
  r.sources = {Area(200, 150, 60, 20, 30, 2)};
  r.sources[0].M[1] = 0.3;
  r.pdk[1] = 1;
  const std::vector<AreaLevel> levels = AreaLevels(60, 20, 2, 1);
  ASSERT_EQ(levels.size(), 6u);
  EXPECT_EQ(levels[0].along, 22);
  EXPECT_EQ(levels[0].across, 8);
  EXPECT_EQ(levels[2].along, 6);
  EXPECT_EQ(levels[2].across, 2);
  EXPECT_EQ(levels[2].from, 320);
  EXPECT_EQ(levels[4].along, 2);
  EXPECT_EQ(levels[4].across, 1);
  const ExpectedAreaNode nodes[] = {
      {210, 145, 0, 22, 8, 0.32331836828625728, 299.0, 0.5, 3.0312420702942129},  // inside
      {290, 150, 0, 22, 8, 0.69752896609913756, 268.0, 1.0, 1.4918977657784597},
      {200, 230, 0, 22, 8, 0.000005760162608402183, 182.0, 1.0, 1.4308387743943094},
      {120, 60, 0, 22, 8, 0.0, 41.0, 1.0, 0.80683212141869246},  // upwind of the fixed wind
      {600, 150, 2, 6, 2, 0.03703742678354592, 270.0, 7.0, 0.18604731735250702},
      {200, 1200, 4, 2, 1, 0.0000000000070693616352460624, 180.0, 1.0, 0.037095245415150379},
  };
  for (const ExpectedAreaNode& n : nodes) {
    SCOPED_TRACE(testing::Message() << n.x << ", " << n.y);
    EXPECT_EQ(levels[n.level].along, n.along);
    EXPECT_EQ(levels[n.level].across, n.across);
    r.grid = NodeAt(5, n.x, n.y);
    r.wind = {};
    const FieldMaximum m = ComputeSiteMap(r, 1).pollutants.at(0).maximum;
    ExpectClose(m.value, n.c);
    EXPECT_NEAR(m.direction, n.direction, 1e-9);
    EXPECT_EQ(m.speed, n.speed);
    r.wind.direction = 250;
    r.wind.speed = 1;
    const double fixed = ComputeSiteMap(r, 1).pollutants.at(0).maximum.value;
    if (n.fixedWind == 0) EXPECT_EQ(fixed, 0);
    else ExpectClose(fixed, n.fixedWind, 1e-11);
  }
}

// Halving every cell of every level changes no node of the typical site's map by more
// than 1 %: its area sources, which all lie on one rectangle at the star, with all their
// pollutants, over the site's usual grid.
TEST(AreaSourceTest, HalvingTheCellsChangesNoNodeOfTheDefaultGridByMoreThanOnePercent) {
  SiteMapRequest site;
  site.sources = TypicalPass();
  site.pdk = ShippedPdk();
  SiteMapRequest r = site;
  r.sources.clear();
  for (const SiteSource& s : site.sources)
    if (s.kind == SourceKind::kArea) r.sources.push_back(s);
  ASSERT_EQ(r.sources.size(), 11u);
  r.grid = *SiteGrid(site, 524, 457, 5, 0.05);
  EXPECT_EQ(r.grid.Nodes(), 2006u * 1993u);
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  const SiteMap once = ComputeSiteMap(r, threads);
  const SiteMap halved = ComputeSiteMap(r, threads, nullptr, {MapScan::kSkipping, 2});
  ASSERT_EQ(once.pollutants.size(), 5u);  // gypsum, the engines' two, cement, hydrocarbons
  for (std::size_t k = 0; k < once.pollutants.size(); ++k) {
    SCOPED_TRACE(once.pollutants[k].pollutant);
    const NodeValues& a = once.pollutants[k].c;
    const NodeValues& b = halved.pollutants[k].c;
    double worst = 0;
    std::size_t at = 0;
    for (std::size_t n = 0; n < a.size(); ++n) {
      const double change = b[n] > 0 ? std::fabs(a[n] - b[n]) / b[n] : a[n];
      if (change > worst) {
        worst = change;
        at = n;
      }
    }
    EXPECT_LT(worst, 0.01) << "node " << at % r.grid.nx << ", " << at / r.grid.nx;
  }
}

TEST(AreaSourceTest, ItsCellsAsPointSourcesGiveItsField) {
  // The rectangle's sub-sources as very-low-speed cold points give the same field near it.
  SiteSource area = Area(100, 100, 20, 10, 90, 2);
  area.M[1] = 0.2;
  const std::vector<AreaLevel> levels = AreaLevels(20, 10, 2, 1);
  SiteMapRequest points;
  const AreaAxes axes = AxesOf(90);
  const int along = levels[0].along, across = levels[0].across;
  for (int i = 0; i < along; ++i) {
    for (int j = 0; j < across; ++j) {
      const double s = -10 + (i + 0.5) * 20 / along;
      const double w = -5 + (j + 0.5) * 10 / across;
      SiteSource cell = Cold(100 + s * axes.ax + w * axes.bx, 100 + s * axes.ay + w * axes.by, 2,
                             0.1, 0.1);
      cell.M[1] = 0.2 / (along * across);
      points.sources.push_back(cell);
    }
  }
  points.pdk[1] = 1;
  // A fixed wind, so that the points' straight winds do not count: its length runs north
  // to south, and the wind blows along it.
  points.wind.direction = 0;
  points.wind.speed = 1;
  points.grid = Grid(5, 16, 8, 4, 12);  // 80 to 115 m east, 20 to 75 m north: within 160 m
  SiteMapRequest one = points;
  one.sources = {area};
  const SiteMap a = ComputeSiteMap(one, 2);
  const SiteMap p = ComputeSiteMap(points, 2);
  for (std::size_t n = 0; n < a.pollutants[0].c.size(); ++n)
    ExpectClose(a.pollutants[0].c[n], p.pollutants[0].c[n], 1e-12);
}

// Two pollutants from three sources (hot, cold, hot), ПДК 0.2 and 0.5 mg/m³, background
// 0.04 and 0.1 mg/m³: each member's maximum and the group's, maximised as a whole.
struct ExpectedGroupNode {
  double x, y;
  double c1, c2;        // the members' maxima, mg/m³
  double group;         // the largest over the winds of c1/0.2 + c2/0.5
  double direction, speed;
};

struct TwoPollutants {
  SiteMapRequest r;
  TwoPollutants() {
    auto add = [&](SiteSource s, double M1, double M2) {
      s.M[1] = M1;
      s.M[2] = M2;
      r.sources.push_back(s);
    };
    add(Hot(0, 0, 25, 1, 8, 120), 2.0, 0.1);
    add(Cold(300, 0, 15, 0.8, 6), 0.05, 1.5);
    add(Hot(150, 250, 20, 0.6, 5, 90), 0.3, 0.3);
    r.pdk[1] = 0.2;
    r.pdk[2] = 0.5;
    r.background[1] = 0.04;
    r.background[2] = 0.1;
    r.groups = {{"пыль и оксид", {1, 2}}};
  }
};

TEST(SummationGroupTest, TheGroupIsMaximisedAsAWholeAndAgreesWithTheExactFigures) {
  TwoPollutants t;
  const ExpectedGroupNode nodes[] = {
      {150, 120, 0.057841913288115612, 0.33198311006115317, 0.71929673846583186,
       128.65980825409009, 0.5},
      {150, -200, 0.066090377462499918, 0.26149688090530547, 0.57264908337376425, 36.0, 0.5},
      {400, 200, 0.059502354879526133, 0.29107479368438258, 0.63378628096942931, 207.0, 0.5},
  };
  for (const ExpectedGroupNode& n : nodes) {
    SCOPED_TRACE(testing::Message() << n.x << ", " << n.y);
    t.r.grid = NodeAt(10, n.x, n.y);
    const SiteMap map = ComputeSiteMap(t.r, 1);
    ASSERT_EQ(map.pollutants.size(), 2u);
    ASSERT_EQ(map.groups.size(), 1u);
    ExpectClose(map.pollutants[0].maximum.value, n.c1);
    ExpectClose(map.pollutants[1].maximum.value, n.c2);
    const FieldMaximum& g = map.groups[0].maximum;
    ExpectClose(g.value, n.group);
    EXPECT_NEAR(g.direction, n.direction, 1e-9);
    EXPECT_EQ(g.speed, n.speed);
    // The members peak at other winds, so the sum of their maxima is more.
    const double sumOfMaxima = n.c1 / 0.2 + n.c2 / 0.5;
    EXPECT_LT(g.value, 0.8 * sumOfMaxima);
    // With the background: the members' background shares added, 0.04/0.2 + 0.1/0.5.
    ExpectClose(map.groups[0].backgroundShare, 0.4, 1e-15);
    ExpectClose(g.valueWithBackground, n.group + 0.4);
    EXPECT_EQ(g.shareWithBackground, g.valueWithBackground);
  }
}

TEST(SummationGroupTest, TheGroupsMaximumOverTheMapIsLessThanTheSumOfTheMembersMaxima) {
  TwoPollutants t;
  t.r.grid = Grid(20, -10, 36, -15, 30);
  const SiteMap map = ComputeSiteMap(t.r, 4);
  const double sum = map.pollutants[0].maximum.share + map.pollutants[1].maximum.share;
  const double group = map.groups[0].maximum.value;
  EXPECT_LT(group, sum);
  // Yet at every node at least each member's own share at the group's winds... and at most
  // the sum of the members' own maxima there.
  for (std::size_t n = 0; n < map.groups[0].share.size(); ++n) {
    const double most = map.pollutants[0].c[n] / 0.2 + map.pollutants[1].c[n] / 0.5;
    EXPECT_LE(map.groups[0].share[n], most * (1 + 1e-12));
    EXPECT_GE(map.groups[0].share[n], std::max(map.pollutants[0].c[n] / 0.2,
                                               map.pollutants[1].c[n] / 0.5) * (1 - 1e-12));
  }
}

TEST(BackgroundTest, ShiftsEveryFigureWithItButNotTheFieldNorItsPlace) {
  TwoPollutants t;
  t.r.grid = Grid(20, -10, 36, -15, 30);
  SiteMapRequest clean = t.r;
  clean.background = {};
  const SiteMap with = ComputeSiteMap(t.r, 3);
  const SiteMap without = ComputeSiteMap(clean, 3);
  for (std::size_t k = 0; k < 2; ++k) {
    const PollutantField& a = with.pollutants[k];
    const PollutantField& b = without.pollutants[k];
    EXPECT_EQ(a.c, b.c);
    EXPECT_EQ(a.maximum.node, b.maximum.node);
    EXPECT_EQ(a.maximum.value, b.maximum.value);
    EXPECT_EQ(b.maximum.valueWithBackground, b.maximum.value);
    EXPECT_EQ(a.background, t.r.background[a.pollutant]);
    EXPECT_EQ(a.maximum.valueWithBackground, a.maximum.value + a.background);
    EXPECT_EQ(a.maximum.share, a.maximum.value / a.pdk);
    EXPECT_EQ(a.maximum.shareWithBackground, (a.maximum.value + a.background) / a.pdk);
  }
  EXPECT_EQ(with.groups[0].share, without.groups[0].share);
  EXPECT_EQ(without.groups[0].backgroundShare, 0);
}

TEST(EveryPollutantTest, OneRunGivesEachPollutantsOwnRunsFigures) {
  // Where every source emits every pollutant, the winds are the same and so is each field.
  SiteMapRequest all;
  all.sources = {Hot(100, 100, 15, 0.8, 6, 110), Cold(240, 160, 8, 0.4, 7),
                 Area(160, 260, 40, 15, 60, 3)};
  for (SiteSource& s : all.sources)
    for (int p = 1; p <= kPollutantCount; ++p) s.M[p] = 0.01 * p + 0.003 * s.X / 100;
  all.pdk = ShippedPdk();
  all.grid = Grid(10, -10, 45, -10, 45);
  const SiteMap map = ComputeSiteMap(all, 4);
  ASSERT_EQ(map.pollutants.size(), 8u);
  for (int p = 1; p <= kPollutantCount; ++p) {
    SCOPED_TRACE(p);
    SiteMapRequest alone = all;
    for (SiteSource& s : alone.sources) {
      const double M = s.M[p];
      s.M = {};
      s.M[p] = M;
    }
    const SiteMap own = ComputeSiteMap(alone, 4);
    ASSERT_EQ(own.pollutants.size(), 1u);
    EXPECT_EQ(own.pollutants[0].c, map.pollutants[p - 1].c);
    EXPECT_EQ(own.pollutants[0].maximum.direction, map.pollutants[p - 1].maximum.direction);
  }
  // A pollutant of one source alone is scanned at the others' speeds and winds as well,
  // which can only raise its figures.
  SiteMapRequest some = all;
  for (std::size_t k = 1; k < some.sources.size(); ++k) some.sources[k].M[8] = 0;
  SiteMapRequest alone;
  alone.sources = {some.sources[0]};
  alone.sources[0].M = {};
  alone.sources[0].M[8] = some.sources[0].M[8];
  alone.pdk = all.pdk;
  alone.grid = all.grid;
  const SiteMap together = ComputeSiteMap(some, 4);
  const SiteMap by = ComputeSiteMap(alone, 4);
  const NodeValues& more = together.pollutants.back().c;
  const NodeValues& less = by.pollutants.back().c;
  for (std::size_t n = 0; n < less.size(); ++n) EXPECT_GE(more[n], less[n]);
}

TEST(EveryPollutantTest, EachMaximumNamesTheWindThatGivesIt) {
  TwoPollutants t;
  t.r.grid = Grid(20, -10, 36, -15, 30);
  const SiteMap map = ComputeSiteMap(t.r, 5);
  for (std::size_t k = 0; k < 3; ++k) {
    const FieldMaximum& m = k < 2 ? map.pollutants[k].maximum : map.groups[0].maximum;
    SCOPED_TRACE(k);
    const NodeValues& c = k < 2 ? map.pollutants[k].c : map.groups[0].share;
    EXPECT_EQ(m.value, *std::max_element(c.begin(), c.end()));
    EXPECT_EQ(c[m.node], m.value);
    SiteMapRequest one = t.r;
    one.grid = NodeAt(20, m.x, m.y);
    one.wind.direction = m.direction;
    one.wind.speed = m.speed;
    const SiteMap alone = ComputeSiteMap(one, 1);
    const double again = k < 2 ? alone.pollutants[k].maximum.value : alone.groups[0].maximum.value;
    ExpectClose(again, m.value);
  }
}

// Every request the library accepts gives the full scan's figures to the bit: every field,
// every maximum and its wind, on any number of threads and at every vector width.
struct ScanCase {
  const char* name;
  std::function<void(SiteMapRequest&)> make;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class SkippingScan : public testing::TestWithParam<ScanCase> {};

void ExpectSame(const SiteMap& a, const SiteMap& b) {
  ASSERT_EQ(a.pollutants.size(), b.pollutants.size());
  ASSERT_EQ(a.groups.size(), b.groups.size());
  auto same = [](const FieldMaximum& x, const FieldMaximum& y) {
    EXPECT_EQ(x.value, y.value);
    EXPECT_EQ(x.node, y.node);
    EXPECT_EQ(x.direction, y.direction);
    EXPECT_EQ(x.speed, y.speed);
  };
  for (std::size_t k = 0; k < a.pollutants.size(); ++k) {
    SCOPED_TRACE(a.pollutants[k].pollutant);
    EXPECT_TRUE(a.pollutants[k].c == b.pollutants[k].c);
    same(a.pollutants[k].maximum, b.pollutants[k].maximum);
  }
  for (std::size_t k = 0; k < a.groups.size(); ++k) {
    EXPECT_TRUE(a.groups[k].share == b.groups[k].share);
    same(a.groups[k].maximum, b.groups[k].maximum);
  }
}

TEST_P(SkippingScan, GivesTheFullScansFiguresToTheBit) {
  SiteMapRequest r;
  r.pdk = ShippedPdk();
  r.grid = Grid(10, -40, 100, -30, 90);
  GetParam().make(r);
  ASSERT_FALSE(SiteMapProblem(r)) << *SiteMapProblem(r);
  const SiteMap full = ComputeSiteMap(r, 4, nullptr, {MapScan::kFull});
  ExpectSame(ComputeSiteMap(r, 4), full);
  ExpectSame(ComputeSiteMap(r, 1, nullptr, {MapScan::kSkipping, 1, 2}), full);
  ExpectSame(ComputeSiteMap(r, 7, nullptr, {MapScan::kSkipping, 1, 4}), full);
  ExpectSame(ComputeSiteMap(r, 3, nullptr, {MapScan::kFull, 1, 2}), full);
}

SiteSource Emitting(SiteSource s, int p, double M) {
  s.M[p] = M;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SkippingScan,
    testing::Values(
        ScanCase{"OneHotSource",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Hot(262.5, 238.5, 10, 0.5, 4, 100), 1, 0.623)};
                 }},
        // The scan that once fell 40 % short: a fixed speed below 0.5 m/s spreads the plumes
        // wider than any speed of the usual scan.
        ScanCase{"FixedSpeedBelowHalf",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Hot(100, 100, 10, 0.5, 4, 100), 1, 0.5),
                                Emitting(Hot(300, 200, 25, 1.2, 7, 140), 1, 1.1)};
                   r.wind.speed = 0.2;
                 }},
        ScanCase{"FixedSpeedOfAFewCentimetres",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Cold(100, 100, 6, 0.3, 6), 4, 0.02),
                                Emitting(Area(200, 150, 30, 10, 45, 2), 4, 0.05)};
                   r.wind.speed = 0.05;
                 }},
        ScanCase{"SlowestUStar",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Hot(150, 150, 12, 0.6, 5, 90), 2, 0.4),
                                Emitting(Cold(250, 100, 8, 0.5, 8), 2, 0.1)};
                   r.wind.uStar = 0.5;
                 }},
        ScanCase{"FastWindsOfHeavyDust",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Hot(150, 300, 12, 0.6, 5, 90), 7, 0.06),
                                Emitting(Cold(330, 180, 4, 0.3, 3), 7, 0.04)};
                   r.weather = {25, 160, 1.2, 2.5};
                   r.wind.uStar = 12;
                 }},
        ScanCase{"OneDirection",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Hot(100, 100, 10, 0.5, 4, 100), 1, 0.5),
                                Emitting(Area(250, 200, 40, 20, 10, 2), 1, 0.1)};
                   r.wind.direction = 247.5;
                 }},
        ScanCase{"AreasColdPointsGroupsAndBackground",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Emitting(Area(120, 80, 24, 10, 30, 2), 1, 0.2), 6, 0.05),
                                Emitting(Area(300, 250, 12, 12, 0, 3), 5, 0.03),
                                Emitting(Cold(220, 140, 10, 0.6, 9), 1, 0.02),
                                Emitting(Cold(60, 300, 4, 0.1, 0.5), 8, 0.08),
                                Emitting(Hot(350, 60, 18, 0.8, 6, 130), 3, 0.011)};
                   r.sources.push_back(Cold(200, 200, 5, 0.2, 2));  // emits nothing
                   r.background[1] = 0.02;
                   r.background[3] = 0.01;
                   r.groups = {{"пыль", {1, 5, 6}}, {"с оксидом", {3, 8}}};
                   r.grid = Grid(15, -20, 50, -20, 45);
                 }},
        ScanCase{"SourcesOnNodesAndOnePlace",
                 [](SiteMapRequest& r) {
                   r.sources = {Emitting(Hot(100, 100, 10, 0.5, 4, 100), 1, 0.3),
                                Emitting(Cold(100, 100, 8, 0.4, 6), 1, 0.2),
                                Emitting(Area(100, 100, 12, 12, 0, 2), 2, 0.1),
                                Emitting(Hot(160, 100, 10, 0.5, 4, 100), 2, 3)};
                   r.grid = Grid(5, 0, 50, 0, 45);
                 }},
        ScanCase{"TheTypicalPass", [](SiteMapRequest& r) {
                   r.sources = TypicalPass();
                   r.groups = {{"пыль", {1, 4, 5, 6, 7}}};
                   r.grid = Grid(25, -60, 70, -60, 68);
                 }}),
    test::RowName());

struct BadRequest {
  const char* name;
  std::function<void(SiteMapRequest&)> spoil;
  const char* message;
};

void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }

class RefusedRequest : public testing::TestWithParam<BadRequest> {};

TEST_P(RefusedRequest, NamesWhatIsWrongAndCalculatesNothing) {
  // Numbers in the messages as the program's users write them, with a decimal comma.
  const char before = DecimalSeparator();
  SetDecimalSeparator(',');
  struct Restore {
    char separator;
    ~Restore() { SetDecimalSeparator(separator); }
  } restore{before};
  SiteMapRequest r;
  r.sources = {Emitting(Hot(100, 100, 10, 0.5, 4, 100), 1, 0.3),
               Emitting(Area(200, 200, 20, 20, 0, 2), 2, 0.1)};
  r.sources[1].name = "Склад";
  r.pdk = ShippedPdk();
  r.grid = Grid(10, 0, 20, 0, 20);
  ASSERT_FALSE(SiteMapProblem(r));
  GetParam().spoil(r);
  EXPECT_EQ(SiteMapProblem(r).value_or(""), GetParam().message);
  EXPECT_THROW_MSG(ComputeSiteMap(r, 2), Error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedRequest,
    testing::Values(
        BadRequest{"NoSource", [](SiteMapRequest& r) { r.sources.clear(); },
                   "Нет ни одного источника."},
        BadRequest{"NothingEmitted",
                   [](SiteMapRequest& r) {
                     for (SiteSource& s : r.sources) s.M = {};
                   },
                   "Ни один источник не выбрасывает ни одного вещества."},
        BadRequest{"AreaWithoutWidth", [](SiteMapRequest& r) { r.sources[1].width = 0; },
                   "Источник 2 («Склад»): ширина должна быть больше 0."},
        BadRequest{"AreaWithoutLength", [](SiteMapRequest& r) { r.sources[1].length = -5; },
                   "Источник 2 («Склад»): длина должна быть больше 0."},
        // At 2 m and F = 1 a cell is at most Xm/4 = 2.85 m long: a square of 1 km makes 351².
        BadRequest{"AreaOfTooManyCells",
                   [](SiteMapRequest& r) { r.sources[1].length = r.sources[1].width = 1000; },
                   "Источник 2 («Склад»): делится на 123201 точечных частей, а допускается не "
                   "более 10000; разделите его на несколько."},
        BadRequest{"NoHeight", [](SiteMapRequest& r) { r.sources[1].H = 0; },
                   "Источник 2 («Склад»): высота H должна быть больше 0."},
        BadRequest{"NegativeEmission", [](SiteMapRequest& r) { r.sources[0].M[4] = -0.1; },
                   "Источник 1: выброс вещества 4 не может быть меньше 0."},
        BadRequest{"HotGasNoWarmerThanTheAir", [](SiteMapRequest& r) { r.sources[0].Tg = 20; },
                   "Источник 1: газ должен быть теплее воздуха (Tv = 20 °C); источник без "
                   "перегрева — «точечный холодный»."},
        BadRequest{"NegativeBackground", [](SiteMapRequest& r) { r.background[3] = -0.01; },
                   "Фон вещества 3 не может быть меньше 0."},
        BadRequest{"EmittedWithoutPdk", [](SiteMapRequest& r) { r.pdk[2] = 0; },
                   "ПДК вещества 2 должна быть больше 0."},
        BadRequest{"GroupWithoutMembers",
                   [](SiteMapRequest& r) { r.groups = {{"пустая", {}}}; },
                   "Группа суммации 1 («пустая»): нет ни одного вещества."},
        BadRequest{"GroupOfAnUnknownPollutant",
                   [](SiteMapRequest& r) { r.groups = {{"", {1, 9}}}; },
                   "Группа суммации 1: нет вещества 9."},
        BadRequest{"GroupedWithoutPdk",
                   [](SiteMapRequest& r) {
                     r.groups = {{"", {1, 7}}};
                     r.pdk[7] = 0;
                   },
                   "ПДК вещества 7 должна быть больше 0."},
        BadRequest{"NoWindAtAll", [](SiteMapRequest& r) { r.wind.speed = 0; },
                   "Скорость ветра должна быть больше 0 и не больше 50 м/с."},
        BadRequest{"UStarBelowHalf", [](SiteMapRequest& r) { r.wind.uStar = 0.4; },
                   "Скорость u* должна быть не меньше 0,5 и не больше 50 м/с."},
        BadRequest{"SettlingOfFive", [](SiteMapRequest& r) { r.weather.F = 5; },
                   "Коэффициент оседания F должен быть не меньше 1 и меньше 5."},
        BadRequest{"TooManyNodes",
                   [](SiteMapRequest& r) { r.grid = Grid(1, 0, 2001, 0, 2000); },
                   "Сетка должна быть не больше 4000000 узлов."}),
    test::RowName());

TEST(PassSourcesTest, EachProcessTakesItsKind) {
  using K = SourceKind;
  const K kinds[kPassSources] = {K::kArea,      K::kArea, K::kColdPoint, K::kArea, K::kArea,
                                 K::kArea,      K::kArea, K::kColdPoint, K::kHotPoint,
                                 K::kArea,      K::kArea, K::kArea,      K::kColdPoint,
                                 K::kColdPoint, K::kArea, K::kColdPoint, K::kArea,
                                 K::kColdPoint};
  for (int n = 1; n <= kPassSources; ++n) EXPECT_EQ(PassSourceKind(n), kinds[n - 1]) << n;
  EXPECT_THROW_MSG(PassSourceKind(19), Error, "No emission source 19");
}

TEST(PassSourcesTest, TheTypicalPassAtTheStarWithItsOwnEmissions) {
  const std::vector<SiteSource> sources = TypicalPass();
  ASSERT_EQ(sources.size(), 18u);
  PollutantValues total;
  for (const SiteSource& s : sources) {
    EXPECT_EQ(s.X, 262.5);
    EXPECT_EQ(s.Y, 238.5);
    for (int p = 1; p <= kPollutantCount; ++p) total[p] += s.M[p];
    if (s.kind == SourceKind::kArea) {
      EXPECT_EQ(s.length, kDefaultAreaSide);
      EXPECT_EQ(s.width, kDefaultAreaSide);
      EXPECT_EQ(s.H, kDefaultAreaHeight);
    } else {
      EXPECT_GT(s.D, 0);
      EXPECT_GT(s.w0, 0);
    }
  }
  EXPECT_EQ(sources[0].name, "Источник №1");
  EXPECT_EQ(sources[8].Tg, kGasTemperature);
  // Source 7 alone emits carbon monoxide and nitrogen oxide; the workshop emits metal dust.
  EXPECT_EQ(sources[6].M[2], 0.062);
  EXPECT_EQ(sources[6].M[3], 0.011);
  EXPECT_EQ(sources[12].M[4], 0.016473 + 0.023 + 0.026 + 0.0134);
  // Together they emit the totals the emission window stores: "Sec" 1 is 0.623, "Sec" 8 0.662.
  EXPECT_NEAR(total[1], 0.623, 5e-4);
  EXPECT_NEAR(total[8], 0.662, 5e-4);
  // Names come from the sequence where given.
  std::vector<std::string> names(18, "");
  names[2] = "Дробилка";
  EXPECT_EQ(PassSources({}, names, {0, 0})[2].name, "Дробилка");
}

TEST(SiteGridTest, HoldsTheLowestLineOfEveryPollutantAndGroup) {
  SiteMapRequest r;
  r.sources = {Emitting(Hot(262.5, 238.5, 10, 0.5, 4, 100), 1, 0.623)};
  r.pdk = ShippedPdk();
  const auto one = SiteGrid(r, 524, 457, 25, 0.05);
  ASSERT_TRUE(one);
  // One pollutant of one hot source: the grid the window has made for it.
  const LowestLine lowest{0.05 * 0.15, {}, {}};
  const auto window =
      GridOver(524, 457, 25, {PlumeOf({262.5, 238.5, 10, 0.5, 4, 100, 0.623}, {})}, nullptr, &lowest);
  EXPECT_EQ(one->i0, window->i0);
  EXPECT_EQ(one->nx, window->nx);
  // A second pollutant with a lower ПДК reaches farther, and so does a group of the two.
  SiteMapRequest two = r;
  two.sources[0].M[4] = 0.5;  // 0.05 of its ПДК of 0.04 reaches farther than gypsum's
  const auto wider = SiteGrid(two, 524, 457, 25, 0.05);
  EXPECT_LT(wider->i0, one->i0);
  two.groups = {{"", {1, 4}}};
  const auto grouped = SiteGrid(two, 524, 457, 25, 0.05);
  EXPECT_LT(grouped->i0, wider->i0);
  // The whole site's area sources at 2 m reach past the node limit.
  SiteMapRequest site;
  site.sources = TypicalPass();
  site.pdk = ShippedPdk();
  const auto full = SiteGrid(site, 524, 457, 5, 0.05);
  ASSERT_TRUE(full);
  EXPECT_LE(full->Nodes(), kMaxMapNodes);
  EXPECT_GT((full->nx + 2.0) * (full->ny + 2.0), kMaxMapNodes);
}

}  // namespace
}  // namespace mirtal
