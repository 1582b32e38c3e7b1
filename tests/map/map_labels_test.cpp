/*
 * Checks the geometry and the placing of map labels with small hand-worked layouts and one random
 * picture. The helpers build closed rings and evenly stepped straight lines, which the tests pass
 * to the functions that propose boxes beside a point, beside a line or along it. The LabelPlacer
 * tests then take such boxes through blocking, placing and reading back what was placed.
 * Coordinates are in pixels with y growing downwards, so a box above a point has the smaller y. A
 * placer carries state from call to call: blocks, added lines and earlier labels all bear on the
 * next label, so the order of calls within a test matters.
 */
#include "map/map_labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace mirtal {
namespace {

constexpr double kPi = std::numbers::pi;

// Gives points + 1 entries. The last is a copy of the first instead of a computed point at angle
// 2π, so the ends match exactly and rounding cannot leave the ring open.
std::vector<LabelPoint> Ring(LabelPoint centre, double radius, int points) {
  std::vector<LabelPoint> ring;
  for (int k = 0; k < points; ++k) {
    const double a = 2 * kPi * k / points;
    ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

// Here points counts the steps, so the line has points + 1 entries and includes both ends: 30
// steps over 300 pixels put a point every 10.
std::vector<LabelPoint> Straight(LabelPoint from, LabelPoint to, int points) {
  std::vector<LabelPoint> line;
  for (int k = 0; k <= points; ++k) {
    const double t = static_cast<double>(k) / points;
    line.push_back({from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)});
  }
  return line;
}

// Projects p onto the line through a and b, then clamps t to 0..1 so that a point beyond an end is
// measured to that end. a and b must differ, as the squared length is the divisor.
double DistanceToSegment(LabelPoint p, LabelPoint a, LabelPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The name also becomes part of the test's name, so it has to stay unique within the list.
struct OverlapCase {
  std::string name;
  LabelBox a, b;
  bool overlap;
};

class OverlapTest : public ::testing::TestWithParam<OverlapCase> {};

// Asks in both orders, since the answer must not depend on which box comes first.
TEST_P(OverlapTest, TellsBoxesThatShareAreaFromThoseThatDoNot) {
  const OverlapCase& c = GetParam();
  EXPECT_EQ(Overlap(c.a, c.b), c.overlap);
  EXPECT_EQ(Overlap(c.b, c.a), c.overlap);
}

const LabelBox kSquare = UprightBox(0, 0, 10, 10);

// Touching edges do not count as overlap. For the box turned past the corner, the bounds start at
// 18 - 13 * 0.707 = 8.8 and so cover (10, 10), yet that corner lies 11.3 from the box's long axis,
// which is only 1 thick to each side. The box turned into the corner reaches 6 from its centre,
// and the corner is 4.2 away.
INSTANTIATE_TEST_SUITE_P(
    Boxes, OverlapTest,
    ::testing::Values(
        OverlapCase{"apart", kSquare, UprightBox(20, 0, 10, 10), false},
        OverlapCase{"one corner over the other", kSquare, UprightBox(8, 8, 10, 10), true},
        OverlapCase{"one inside the other", UprightBox(-5, -5, 30, 30), kSquare, true},
        OverlapCase{"edges touching", kSquare, UprightBox(10, 0, 10, 10), false},
        // A long box turned by 45° beside the square's corner: its upright bounds cover the
        // corner, the box itself does not.
        OverlapCase{"turned past a corner", kSquare, {{18, 18}, 12, 1, -kPi / 4}, false},
        OverlapCase{"turned across", kSquare, {{5, 5}, 20, 1, kPi / 4}, true},
        OverlapCase{"turned into a corner", kSquare, {{13, 13}, 6, 1, kPi / 4}, true}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so the spaces have
      // to go.
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST(Crosses, FindsASegmentThroughAnUprightOrATurnedBox) {
  const LabelBox box = UprightBox(0, 0, 20, 10);
  EXPECT_TRUE(Crosses(box, {-5, 5}, {25, 5}));     // through
  EXPECT_TRUE(Crosses(box, {5, 5}, {6, 6}));       // wholly inside
  EXPECT_TRUE(Crosses(box, {-5, -5}, {5, 5}));     // ends inside
  EXPECT_FALSE(Crosses(box, {-5, 12}, {25, 12}));  // below
  EXPECT_FALSE(Crosses(box, {21, -5}, {21, 15}));  // right of it
  // The segment's own bounds reach into the box, from 0 to 3 both ways, so comparing bounds is not
  // enough: the line x + y = -2 passes 1.4 outside the corner.
  EXPECT_FALSE(Crosses(box, {-5, 3}, {3, -5}));    // past the corner
  const LabelBox turned{{0, 0}, 10, 2, kPi / 2};   // standing upright, 4 wide and 20 tall
  // Both answers depend on the turn: unturned, the box would end at y = 2 and miss the first
  // segment, and would reach x = 10 and be hit by the second.
  EXPECT_TRUE(Crosses(turned, {-5, 8}, {5, 8}));
  EXPECT_FALSE(Crosses(turned, {3, -20}, {3, 20}));
}

TEST(Inside, HoldsOnlyABoxWithEveryCornerInTheArea) {
  const LabelBox area = UprightBox(0, 0, 100, 50);
  // A box may fill the area exactly, so shared edges still count as inside.
  EXPECT_TRUE(Inside(UprightBox(0, 0, 100, 50), area));
  EXPECT_TRUE(Inside(UprightBox(40, 20, 10, 10), area));
  EXPECT_FALSE(Inside(UprightBox(95, 20, 10, 10), area));
  // Turned, its corners reach past the area's top though its centre lies well inside.
  EXPECT_FALSE(Inside({{50, 6}, 20, 3, kPi / 6}, area));
}

TEST(BesidePoint, OffersRightAboveFirstAndNeverCoversTheMarker) {
  const LabelPoint at{100, 100};
  const std::vector<LabelBox> places = BesidePoint(at, 60, 14, 6);
  ASSERT_EQ(places.size(), 6u);
  EXPECT_DOUBLE_EQ(places[0].centre.x - places[0].halfWidth, 106);
  EXPECT_DOUBLE_EQ(places[0].centre.y + places[0].halfHeight, 100);
  // The marker reaches 5 from the point and the gap is 6, which leaves every place a pixel clear
  // of it.
  const LabelBox marker = UprightBox(95, 95, 10, 10);
  for (const LabelBox& place : places) {
    EXPECT_FALSE(Overlap(place, marker));
    EXPECT_LT(std::hypot(place.centre.x - at.x, place.centre.y - at.y), 60);
  }
}

TEST(BesideLine, OffersPlacesClearOfTheLinesBoundsRightOfItFirst) {
  const auto ring = Ring({100, 100}, 6, 40);
  const std::vector<LabelBox> places = BesideLine(ring, 30, 12, 2);
  ASSERT_EQ(places.size(), 8u);
  // The ring's right edge is at 106, and the gap of 2 puts the label's left edge at 108.
  EXPECT_DOUBLE_EQ(places[0].centre.x - places[0].halfWidth, 108);
  EXPECT_NEAR(places[0].centre.y, 100, 1e-9);
  const LabelBox bounds = UprightBox(94, 94, 12, 12);
  for (const LabelBox& place : places) {
    EXPECT_FALSE(Overlap(place, bounds));
    for (std::size_t k = 1; k < ring.size(); ++k)
      EXPECT_FALSE(Crosses(place, ring[k - 1], ring[k]));
  }
  EXPECT_TRUE(BesideLine({}, 30, 12, 2).empty());
}

TEST(LinePieces, KeepsWhatPassesOverTheAreaAndDropsCrowdedPoints) {
  const LabelBox area = UprightBox(0, 0, 100, 100);
  // A ring inside stays whole and closed, thinned to points a pixel apart.
  const auto ring = Ring({50, 50}, 20, 1000);
  const auto inside = LinePieces(ring, area, 1);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_LT(inside[0].size(), 130u);  // 126 of length
  EXPECT_GT(inside[0].size(), 60u);
  EXPECT_DOUBLE_EQ(inside[0].front().x, inside[0].back().x);
  EXPECT_DOUBLE_EQ(inside[0].front().y, inside[0].back().y);
  // The loop stops before the last gap, because the closing point has to be kept even if it falls
  // closer than a pixel to the one before it.
  for (std::size_t k = 1; k + 1 < inside[0].size(); ++k)
    EXPECT_GE(std::hypot(inside[0][k].x - inside[0][k - 1].x, inside[0][k].y - inside[0][k - 1].y),
              1);
  // Across the area, in and out twice: from the last point before it to the first after.
  std::vector<LabelPoint> zigzag{{-50, 50}, {-10, 50}, {50, 50}, {150, 50},
                                 {200, 50}, {150, 20}, {50, 20}, {-30, 20}};
  const auto pieces = LinePieces(zigzag, area, 1);
  // The pieces are -10, 50, 150 and 150, 50, -30. Keeping one point outside at each end lets the
  // line run right up to the area's edge, while -50 and 200 are dropped.
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_DOUBLE_EQ(pieces[0].front().x, -10);
  EXPECT_DOUBLE_EQ(pieces[0].back().x, 150);
  EXPECT_EQ(pieces[0].size(), 3u);
  EXPECT_DOUBLE_EQ(pieces[1].front().x, 150);
  EXPECT_DOUBLE_EQ(pieces[1].back().x, -30);
  EXPECT_TRUE(LinePieces(Straight({200, 0}, {300, 100}, 10), area, 1).empty());
  EXPECT_TRUE(LinePieces({}, area, 1).empty());
}

TEST(AlongLine, SitsOnAStraightLineAndReadsFromTheLeftWhicheverWayItRuns) {
  for (const bool backwards : {false, true}) {
    const LabelPoint a{0, 50}, b{300, 50};
    const auto line = backwards ? Straight(b, a, 30) : Straight(a, b, 30);
    // The centres run from 20 to 280, and 260 / 20 steps plus the first make 14 spots. Running
    // backwards must still give angle 0, not π, or the text would be upside down.
    const std::vector<LineSpot> spots = AlongLine(line, 40, 12, 20);
    // From a half label in from one end to a half label in from the other.
    ASSERT_EQ(spots.size(), 14u);
    for (const LineSpot& spot : spots) {
      EXPECT_NEAR(spot.box.angle, 0, 1e-12);
      EXPECT_NEAR(spot.box.centre.y, 50, 1e-9);
      EXPECT_GE(spot.box.centre.x, 20 - 1e-9);
      EXPECT_LE(spot.box.centre.x, 280 + 1e-9);
      EXPECT_NEAR(spot.bend, 0, 1e-9);
    }
  }
  // A line running down the page or up it stands the label the same way.
  const auto down = AlongLine(Straight({0, 0}, {0, 300}, 30), 40, 12, 20);
  const auto up = AlongLine(Straight({0, 300}, {0, 0}, 30), 40, 12, 20);
  ASSERT_FALSE(down.empty());
  ASSERT_FALSE(up.empty());
  EXPECT_NEAR(down[0].box.angle, kPi / 2, 1e-12);
  EXPECT_NEAR(up[0].box.angle, kPi / 2, 1e-12);
}

TEST(AlongLine, GoesRoundARingAlongItsTangent) {
  const auto ring = Ring({200, 200}, 100, 360);
  const std::vector<LineSpot> spots = AlongLine(ring, 40, 12, 25);
  // A closed ring has no ends to keep clear of. An open line of this length would lose half a
  // label at each end and have room for just 24 spots.
  EXPECT_EQ(spots.size(), 25u);  // 628 of length in steps of 25
  for (const LineSpot& spot : spots) {
    const double dx = spot.box.centre.x - 200, dy = spot.box.centre.y - 200;
    EXPECT_NEAR(std::hypot(dx, dy), 100, 0.1);
    // The text runs across the radius.
    const double along = std::cos(spot.box.angle) * dx + std::sin(spot.box.angle) * dy;
    // Dividing by the radius gives the cosine between text and radius, which is 0 when they are at
    // right angles.
    EXPECT_NEAR(along / 100, 0, 0.01);
    EXPECT_GT(spot.bend, 0);
    EXPECT_LT(spot.bend, 4);
  }
}

TEST(AlongLine, RefusesWhatIsTooShortOrTooBentToCarryTheLabel) {
  // This ring is about 50 round, longer than the label, so it is the bend that rules it out.
  EXPECT_TRUE(AlongLine(Ring({0, 0}, 8, 60), 40, 12, 5).empty());
  // A line of 50 is still too short for a label of 40: it takes more than 10 to spare.
  EXPECT_TRUE(AlongLine(Straight({0, 0}, {50, 0}, 5), 40, 12, 5).empty());
  // A zigzag of teeth as tall as the label.
  std::vector<LabelPoint> saw;
  for (int k = 0; k <= 40; ++k) saw.push_back({k * 10.0, k % 2 == 0 ? 0.0 : 12.0});
  EXPECT_TRUE(AlongLine(saw, 40, 12, 5).empty());
  EXPECT_TRUE(AlongLine({}, 40, 12, 5).empty());
}

TEST(LabelPlacer, TakesTheFirstPlaceInsideThatNothingCovers) {
  LabelPlacer placer(UprightBox(0, 0, 200, 100));
  placer.Block(UprightBox(100, 0, 20, 20));
  const std::vector<LabelBox> places{UprightBox(190, 40, 30, 10),  // past the right edge
                                     UprightBox(95, 5, 30, 10),    // over the block
                                     UprightBox(10, 10, 30, 10)};
  const auto first = placer.Place(places);
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->centre.x, 25);
  // What is placed blocks the next label.
  EXPECT_FALSE(placer.Place({UprightBox(20, 12, 30, 10)}));
  // Neither the block nor the refused label is counted among the placed ones.
  EXPECT_EQ(placer.Placed().size(), 1u);
}

TEST(LabelPlacer, LabelsALongLineAtIntervalsAndStepsAroundABlock) {
  LabelPlacer placer(UprightBox(0, 0, 1000, 100));
  const auto line = Straight({0, 50}, {1000, 50}, 100);
  placer.AddLine(line, 0);
  placer.Block(UprightBox(0, 40, 500, 20));  // the left half of the line
  const std::vector<LabelBox> labels = placer.PlaceAlong({line}, 0, 40, 12, 200);
  // Clear of the block, centres can lie from 520 to 980, and 460 holds two intervals of 200, hence
  // three labels.
  ASSERT_EQ(labels.size(), 3u);  // 500 to 1000 with 200 between them
  for (std::size_t k = 0; k < labels.size(); ++k) {
    EXPECT_GE(labels[k].centre.x - labels[k].halfWidth, 500);
    for (std::size_t m = 0; m < k; ++m)
      EXPECT_GE(std::fabs(labels[k].centre.x - labels[m].centre.x), 200 - 1e-9);
  }
}

TEST(LabelPlacer, KeepsOffOtherLevelsLinesWhileItCanAndLabelsTheLineAnyway) {
  const auto line = Straight({0, 50}, {400, 50}, 40);
  {
    LabelPlacer placer(UprightBox(0, 0, 400, 100));
    // Another level's line crosses the line's left end.
    const auto other = Straight({30, 0}, {30, 100}, 10);
    placer.AddLine(line, 0);
    placer.AddLine(other, 1);
    // The interval of 1000 exceeds the line's length, so one label is all it can get.
    const auto labels = placer.PlaceAlong({line}, 0, 40, 12, 1000);
    ASSERT_EQ(labels.size(), 1u);
    // The second argument names the level whose lines are left out of the check, so this asks
    // about the other level alone.
    EXPECT_FALSE(placer.CrossesLine(labels[0], 0));
    EXPECT_GE(labels[0].centre.x - labels[0].halfWidth, 30);
    EXPECT_TRUE(placer.CrossesLine(labels[0], 1));  // its own line is under it
  }
  {
    LabelPlacer placer(UprightBox(0, 0, 400, 100));
    placer.AddLine(line, 0);
    // With a line every 15 pixels, a label 40 wide cannot avoid crossing some. Lines of other
    // levels are thus a preference, while blocks and placed labels are a strict bar.
    for (int x = 10; x < 400; x += 15) placer.AddLine(Straight({x * 1.0, 0}, {x * 1.0, 100}, 4), 1);
    const auto labels = placer.PlaceAlong({line}, 0, 40, 12, 1000);
    EXPECT_EQ(labels.size(), 1u);
  }
}

// Rings of many levels around sources with names: whatever lands, nothing overlaps and all
// of it lies inside.
TEST(LabelPlacer, NothingPlacedOverlapsAnythingElse) {
  // A fixed seed makes a failure repeatable with the same build.
  std::mt19937 random(24);
  std::uniform_real_distribution<double> x(0, 800), y(0, 600), r(5, 300);
  const LabelBox area = UprightBox(0, 0, 800, 600);
  LabelPlacer placer(area);
  std::vector<LabelBox> markers;
  for (int k = 0; k < 6; ++k) {
    const LabelPoint at{x(random), y(random)};
    markers.push_back(UprightBox(at.x - 5, at.y - 5, 10, 10));
    placer.Block(markers.back());
  }
  // Names go in before the line labels and so get first choice. The result is ignored, since a
  // name may find no room.
  for (const LabelBox& marker : markers) placer.Place(BesidePoint(marker.centre, 90, 15, 6));
  std::vector<std::vector<std::vector<LabelPoint>>> levels(8);
  for (auto& level : levels)
    for (int k = 0; k < 3; ++k) level.push_back(Ring({x(random), y(random)}, r(random), 200));
  // All levels are added before any is labelled, so that the first level already keeps off the
  // lines of the later ones.
  for (int g = 0; g < 8; ++g)
    for (const auto& line : levels[g]) placer.AddLine(line, g);
  std::size_t alongLines = 0;
  for (int g = 0; g < 8; ++g) alongLines += placer.PlaceAlong(levels[g], g, 30, 13, 250).size();
  // There are 8 * 3 = 24 rings, so this asks for more than one label per ring on average.
  EXPECT_GT(alongLines, 24u);
  const auto& placed = placer.Placed();
  for (std::size_t k = 0; k < placed.size(); ++k) {
    EXPECT_TRUE(Inside(placed[k], area));
    for (const LabelBox& marker : markers) EXPECT_FALSE(Overlap(placed[k], marker));
    for (std::size_t m = 0; m < k; ++m)
      EXPECT_FALSE(Overlap(placed[k], placed[m])) << k << " " << m;
  }
}

TEST(LabelPlacer, PutsTheLabelOnItsLine) {
  LabelPlacer placer(UprightBox(0, 0, 400, 400));
  const auto ring = Ring({200, 200}, 120, 300);
  placer.AddLine(ring, 3);
  const auto labels = placer.PlaceAlong({ring}, 3, 30, 12, 10000);
  ASSERT_EQ(labels.size(), 1u);
  double nearest = INFINITY;
  for (std::size_t k = 1; k < ring.size(); ++k)
    nearest = std::min(nearest, DistanceToSegment(labels[0].centre, ring[k - 1], ring[k]));
  // Measured to the ring's segments and not to the circle, as the middle of a segment lies about
  // 0.007 inside the circle, far more than this tolerance.
  EXPECT_LT(nearest, 1e-6);
  // The flattest place of a ring for a text is its top or bottom.
  EXPECT_NEAR(std::fabs(labels[0].centre.y - 200), 120, 1);
}

}  // namespace
}  // namespace mirtal
