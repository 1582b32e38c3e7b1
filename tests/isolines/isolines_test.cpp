/*
 * Checks the geometry of the isoline picture as plain numbers, without drawing anything. Levels()
 * steps a scale from a start up to a limit and gives each level a pen and nine control points
 * around the centre; BezierPolyline() turns those points and the binomial weights into a closed
 * line of pixels; MarkerPixels() yields the star at the centre. Coordinates and scales are
 * compared exactly, because truncation and accumulated rounding decide single pixels.
 */
#include "isolines/isolines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "support/gtest_extra.h"

namespace mirtal::isolines {
namespace {

// The centre that a drawing area of 524 x 457 gives, used throughout the tests below.
const Point kCentre{262, 218};

// The vertical centre lies 10 above the middle: 457 / 2 = 228 and 228 - 10 = 218. An empty area is
// not special, so its centre comes out at y = -10.
TEST(IsolinesCentre, HalvesTheAreaWithIntegerDivision) {
  EXPECT_EQ(Centre(524, 457), (Point{262, 218}));
  EXPECT_EQ(Centre(525, 458), (Point{262, 219}));
  EXPECT_EQ(Centre(0, 0), (Point{0, -10}));
}

struct LevelCase {
  const char* name;
  int number;
  // The scale that places the control points, before the step is added.
  double scale;
  int whole;  // the whole part of the scale after the step
  PenStyle pen;
  ControlPoints control;
};

// The three pens stand for whole parts 1 to 12, 13 to 22 and 23 to 100 in turn.
const PenStyle kRed{255, 0, 0, 3};
const PenStyle kYellow{255, 255, 17, 2};
const PenStyle kGreen{0, 128, 0, 1};

// Each control point c + a * t truncated, the product and the sum held exactly as
// extended precision holds them (the scale needs 53 bits, the multiplier 6).
const LevelCase kLevels[] = {
    {"level1",
     1,
     2.0,
     3,
     kRed,
     {{{262, 196},
       {242, 198},
       {230, 218},
       {240, 240},
       {262, 236},
       {332, 288},
       {282, 218},
       {290, 190},
       {262, 196}}}},
    // 10 * 3.8 is just below 38 and stays so in extended precision (in double it is 38).
    {"level2",
     2,
     3.8,
     5,
     kRed,
     {{{262, 176},
       {224, 180},
       {201, 218},
       {220, 259},
       {262, 252},
       {394, 350},
       {299, 218},
       {315, 164},
       {262, 176}}}},
    {"level3",
     3,
     5.6,
     7,
     kRed,
     {{{262, 156},
       {206, 162},
       {172, 218},
       {200, 279},
       {262, 268},
       {457, 413},
       {317, 218},
       {340, 139},
       {262, 156}}}},
    {"level4",
     4,
     7.3999999999999995,
     9,
     kRed,
     {{{262, 136},
       {188, 144},
       {143, 218},
       {180, 299},
       {262, 284},
       {520, 476},
       {335, 218},
       {365, 114},
       {262, 136}}}},
    {"level5",
     5,
     9.2,
     11,
     kRed,
     {{{262, 116},
       {170, 126},
       {114, 218},
       {160, 319},
       {262, 300},
       {583, 539},
       {353, 218},
       {390, 89},
       {262, 116}}}},
    {"level6",
     6,
     11.0,
     12,
     kRed,
     {{{262, 97},
       {152, 108},
       {86, 218},
       {141, 339},
       {262, 317},
       {647, 603},
       {372, 218},
       {416, 64},
       {262, 97}}}},
    {"level7",
     7,
     12.8,
     14,
     kYellow,
     {{{262, 77},
       {133, 89},
       {57, 218},
       {121, 358},
       {262, 333},
       {710, 666},
       {390, 218},
       {441, 38},
       {262, 77}}}},
    {"level8",
     8,
     14.600000000000001,
     16,
     kYellow,
     {{{262, 57},
       {115, 71},
       {28, 218},
       {101, 378},
       {262, 349},
       {773, 729},
       {408, 218},
       {466, 13},
       {262, 57}}}},
    // The left point 262 - 262.4 truncates towards zero, to 0.
    {"level9",
     9,
     16.400000000000002,
     18,
     kYellow,
     {{{262, 37},
       {97, 53},
       {0, 218},
       {81, 398},
       {262, 365},
       {836, 792},
       {426, 218},
       {491, -11},
       {262, 37}}}},
    {"level10",
     10,
     18.200000000000003,
     20,
     kYellow,
     {{{262, 17},
       {79, 35},
       {-29, 218},
       {61, 418},
       {262, 381},
       {899, 855},
       {444, 218},
       {516, -36},
       {262, 17}}}},
    {"level11",
     11,
     20.000000000000004,
     21,
     kYellow,
     {{{262, -2},
       {61, 17},
       {-58, 218},
       {41, 438},
       {262, 398},
       {962, 918},
       {462, 218},
       {542, -62},
       {262, -2}}}},
    {"level12",
     12,
     21.800000000000004,
     23,
     kGreen,
     {{{262, -21},
       {43, 0},
       {-86, 218},
       {22, 457},
       {262, 414},
       {1025, 981},
       {480, 218},
       {567, -87},
       {262, -21}}}},
    {"level13",
     13,
     23.600000000000005,
     25,
     kGreen,
     {{{262, -41},
       {25, -18},
       {-115, 218},
       {2, 477},
       {262, 430},
       {1088, 1044},
       {498, 218},
       {592, -112},
       {262, -41}}}},
    {"level14",
     14,
     25.400000000000006,
     27,
     kGreen,
     {{{262, -61},
       {7, -36},
       {-144, 218},
       {-17, 497},
       {262, 446},
       {1151, 1107},
       {516, 218},
       {617, -137},
       {262, -61}}}},
    {"level15",
     15,
     27.200000000000006,
     29,
     kGreen,
     {{{262, -81},
       {-10, -54},
       {-173, 218},
       {-37, 517},
       {262, 462},
       {1214, 1170},
       {534, 218},
       {642, -162},
       {262, -81}}}},
    {"level16",
     16,
     29.000000000000007,
     30,
     kGreen,
     {{{262, -101},
       {-28, -72},
       {-202, 218},
       {-57, 537},
       {262, 479},
       {1277, 1233},
       {552, 218},
       {668, -188},
       {262, -101}}}},
};

class IsolinesLevelTest : public testing::TestWithParam<LevelCase> {};

// The pen follows the scale after the step, the control points the scale before it. Level 7 shows
// the difference: its own scale 12.8 would still be red, but the next one, 14.6, makes it yellow.
TEST_P(IsolinesLevelTest, ScalePenAndControlPoints) {
  const LevelCase& c = GetParam();
  // Start 2.0, step 1.8, limit 30. The sixteenth scale is about 29 and the next about 30.8, so
  // there are 16 levels.
  const std::vector<Level> levels = Levels(2.0, 1.8, 30, kCentre);
  // ASSERT stops the test here, since the indexing below would run past a shorter vector.
  ASSERT_EQ(levels.size(), 16u);
  // Levels are numbered from 1, the vector from 0.
  const Level& level = levels[c.number - 1];
  EXPECT_EQ(level.scale, c.scale);
  EXPECT_EQ(static_cast<int>(level.nextScale), c.whole);
  // Has to hold before the pen is dereferenced on the next line.
  ASSERT_TRUE(level.pen.has_value());
  EXPECT_EQ(*level.pen, c.pen);
  for (int k = 0; k < kControlPointCount; ++k) {
    EXPECT_EQ(level.control[k], c.control[k]) << "control point " << k;
  }
  // The points must depend on nothing but the centre and the level's own scale.
  EXPECT_EQ(ControlPointsFor(kCentre, c.scale), level.control);
}

INSTANTIATE_TEST_SUITE_P(Isolines, IsolinesLevelTest, testing::ValuesIn(kLevels),
                         mirtal::test::RowName());

TEST(IsolinesLevels, ScaleRunsAsARepeatedDoubleSum) {
  const std::vector<Level> levels = Levels(2.0, 1.8, 30, kCentre);
  ASSERT_EQ(levels.size(), 16u);
  // Repeats the addition in plain double, so that the rounding builds up here exactly as it should
  // in Levels().
  double t = 2.0;
  for (const Level& level : levels) {
    EXPECT_EQ(level.scale, t);
    t += 1.8;
    EXPECT_EQ(level.nextScale, t);
  }
  // Working out 2.0 + 10 * 1.8 in one go would give 20.0; ten separate additions end one step of
  // the last binary digit higher.
  EXPECT_EQ(levels[10].scale, 20.000000000000004);
  EXPECT_NE(levels[10].scale, 20.0);
  // The last level still records the scale beyond the limit, as its pen depends on it.
  EXPECT_EQ(levels.back().nextScale, 30.800000000000008);
}

TEST(IsolinesLevels, UpLeftPointOfLevel11CarriesTheRoundingOfTheScale) {
  const ControlPoints p = Levels(2.0, 1.8, 30, kCentre)[10].control;
  // 262 - 10 * 20.000000000000004 falls just below 62 and is cut to 61; 218 less the same product
  // falls just below 18 and is cut to 17.
  EXPECT_EQ(p[1], (Point{61, 17}));
  // 218 - 11 * 20.000000000000004 lies just below -2. Truncation goes towards zero, so it stays -2
  // where rounding down would give -3.
  EXPECT_EQ(p[0].y, -2);
  // With an exact scale of 20 the point would be (62, 18).
  EXPECT_EQ(ControlPointsFor(kCentre, 20.0)[1], (Point{62, 18}));
}

// The limit itself is excluded: a start of 30 gives no level, while 29 gives one, as the next
// scale is already 30.8.
TEST(IsolinesLevels, NoneWhenStartReachesTheLimit) {
  EXPECT_TRUE(Levels(30.0, 1.8, 30, kCentre).empty());
  EXPECT_EQ(Levels(29.0, 1.8, 30, kCentre).size(), 1u);
}

struct PenCase {
  const char* name;
  double t;
  // Empty when the scale falls outside the ranges that have a pen.
  std::optional<PenStyle> pen;
};

class IsolinesPenTest : public testing::TestWithParam<PenCase> {};

TEST_P(IsolinesPenTest, ChosenFromTheWholePart) {
  EXPECT_EQ(PenForScale(GetParam().t), GetParam().pen);
}

// Only the whole part counts, so 12.99 is still red and 100.99 still green. Below 1 and from 101
// on there is no pen, and negative scales have none either.
INSTANTIATE_TEST_SUITE_P(
    Isolines, IsolinesPenTest,
    testing::Values(PenCase{"below_one", 0.999, std::nullopt}, PenCase{"zero", 0.0, std::nullopt},
                    PenCase{"negative", -5.5, std::nullopt}, PenCase{"one", 1.0, kRed},
                    PenCase{"twelve_and_a_bit", 12.99, kRed}, PenCase{"thirteen", 13.0, kYellow},
                    PenCase{"twenty_two", 22.999, kYellow}, PenCase{"twenty_three", 23.0, kGreen},
                    PenCase{"hundred", 100.99, kGreen},
                    PenCase{"hundred_one", 101.0, std::nullopt}),
    mirtal::test::RowName());

// Nine control points make a curve of degree eight. The weights are small whole numbers, which a
// float holds exactly, so comparing them for equality is sound.
TEST(IsolinesWeights, BinomialCoefficientsOfDegreeEight) {
  const BezierWeights w = MakeBezierWeights();
  EXPECT_EQ(w.degree, 8);
  const std::array<float, 9> expected = {1, 8, 28, 56, 70, 56, 28, 8, 1};
  EXPECT_EQ(w.binomial, expected);
}

// Lists all 33 points of the smallest curve, so a change in the stepping or the rounding shows up
// at the very point it moves.
TEST(IsolinesPolyline, Level1) {
  const ControlPoints p = ControlPointsFor(kCentre, 2.0);
  const std::vector<Point> line = BezierPolyline(p, MakeBezierWeights());
  const std::vector<Point> expected = {
      {262, 196}, {268, 195}, {273, 197}, {277, 199}, {281, 204}, {284, 209}, {286, 214},
      {288, 220}, {290, 225}, {290, 230}, {290, 234}, {288, 237}, {286, 240}, {283, 242},
      {280, 242}, {276, 242}, {271, 241}, {267, 240}, {262, 238}, {258, 235}, {254, 232},
      {250, 229}, {247, 225}, {245, 222}, {244, 218}, {243, 214}, {244, 211}, {245, 207},
      {247, 204}, {250, 201}, {253, 199}, {257, 197}, {262, 196}};
  EXPECT_EQ(line, expected);
  const auto [minX, maxX] =
      std::minmax_element(line.begin(), line.end(), [](Point a, Point b) { return a.x < b.x; });
  const auto [minY, maxY] =
      std::minmax_element(line.begin(), line.end(), [](Point a, Point b) { return a.y < b.y; });
  // The curve only leans towards its inner control points: the one at (332, 288) draws it no
  // further than x = 290 and y = 242.
  EXPECT_EQ(minX->x, 243);
  EXPECT_EQ(maxX->x, 290);
  EXPECT_EQ(minY->y, 195);
  EXPECT_EQ(maxY->y, 242);
}

// Points beyond the 524 x 457 area, negative ones included, are kept as they are; the polyline is
// not clipped.
TEST(IsolinesPolyline, Level16RunsFarOutsideTheArea) {
  const std::vector<Point> line =
      BezierPolyline(Levels(2.0, 1.8, 30, kCentre)[15].control, MakeBezierWeights());
  ASSERT_EQ(line.size(), 33u);
  EXPECT_EQ(line[1], (Point{351, -109}));
  EXPECT_EQ(line[9], (Point{668, 389}));
  EXPECT_EQ(line[24], (Point{-1, 221}));
  EXPECT_EQ(line[25], (Point{-10, 167}));
}

// A Bezier curve passes through its first and last control points, and here the two coincide, so
// the loop closes without an extra segment. 33 points bound 32 segments.
TEST(IsolinesPolyline, EveryLevelIsAClosedLoopOf32Segments) {
  for (const Level& level : Levels(2.0, 1.8, 30, kCentre)) {
    const std::vector<Point> line = BezierPolyline(level.control, MakeBezierWeights());
    ASSERT_EQ(line.size(), 33u);
    EXPECT_EQ(line.front(), level.control[0]);
    EXPECT_EQ(line.back(), level.control[0]);
  }
}

TEST(IsolinesPolyline, ExactHalvesGoToTheEvenNeighbour) {
  // At the middle point every weight is C(8, j) / 256; P1 alone weighs 8 / 256.
  ControlPoints p{};
  // The middle point is x * 8 / 256: 16 gives 0.5 and goes to 0, 48 gives 1.5 and goes to 2, 80
  // gives 2.5 and goes to 2. Rounding halves away from zero would give 1, 2 and 3.
  const std::vector<std::pair<int, int>> cases = {{16, 0}, {48, 2}, {80, 2}, {-16, 0}, {-48, -2}};
  for (const auto& [x, rounded] : cases) {
    p[1] = {x, 0};
    // Index 16 of the 33 points is the middle of the curve.
    EXPECT_EQ(BezierPolyline(p, MakeBezierWeights())[16].x, rounded) << x;
  }
}

// A BezierWeights not filled by MakeBezierWeights() yields an empty line and not a row of points
// at the origin.
TEST(IsolinesPolyline, NoCurveWithoutWeights) {
  EXPECT_TRUE(BezierPolyline(ControlPointsFor(kCentre, 2.0), BezierWeights{}).empty());
}

TEST(IsolinesMarker, FourStrokesWithoutTheirEndPixels) {
  const std::vector<Point> pixels = MarkerPixels(kCentre);
  // Two straight strokes of 9 pixels and two diagonal ones of 7. The count includes the centre
  // four times, once for each stroke.
  EXPECT_EQ(pixels.size(), 9u + 9u + 7u + 7u);
  // A set drops the repeated centre, so the 32 pixels come down to 29 distinct ones and their
  // order does not matter.
  std::set<std::pair<int, int>> got;
  for (const Point& p : pixels) got.insert({p.x, p.y});
  std::set<std::pair<int, int>> expected;
  for (int k = -4; k <= 4; ++k) {
    expected.insert({262, 218 + k});
    expected.insert({262 + k, 218});
  }
  // The diagonals reach 3 pixels from the centre, one less than the straight strokes.
  for (int k = -3; k <= 3; ++k) {
    expected.insert({262 + k, 218 + k});
    expected.insert({262 - k, 218 + k});
  }
  EXPECT_EQ(got, expected);
  // Each stroke starts at its start point.
  EXPECT_EQ(pixels[0], (Point{262, 214}));
  // The offsets 9, 18 and 25 follow from the stroke lengths, so this also fixes the order:
  // vertical, horizontal, then the two diagonals, each drawn from its upper end.
  EXPECT_EQ(pixels[9], (Point{258, 218}));
  EXPECT_EQ(pixels[18], (Point{259, 215}));
  EXPECT_EQ(pixels[25], (Point{265, 215}));
}

// The end pixel is left out whichever way the line runs, so (0, 0) to (3, 0) has three pixels, and
// a line that ends where it starts has none.
TEST(IsolinesMarker, LineStopsOneShortOfItsEnd) {
  EXPECT_EQ(LinePixels({0, 0}, {3, 0}), (std::vector<Point>{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_EQ(LinePixels({0, 0}, {0, -2}), (std::vector<Point>{{0, 0}, {0, -1}}));
  EXPECT_EQ(LinePixels({2, 2}, {-1, 5}), (std::vector<Point>{{2, 2}, {1, 3}, {0, 4}}));
  EXPECT_TRUE(LinePixels({5, 5}, {5, 5}).empty());
}

}  // namespace
}  // namespace mirtal::isolines
