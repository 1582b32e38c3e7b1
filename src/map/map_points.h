#pragma once

// The places an assessment answers for: named calculation points, the sanitary protection
// zone's boundary and the residential zones' outlines, and the figures at each point: every
// pollutant's and group's maximum over the winds, the wind that gives it, the sources'
// contributions at that wind, and the verdict for each zone.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_model.h"
#include "map/plan.h"

namespace mirtal {

// What a point stands for; the names as the user reads and writes them.
enum class PointKind { kCalculation, kSzzBoundary, kResidential };
inline constexpr int kPointKinds = 3;
inline constexpr std::array<const char*, kPointKinds> kPointKindNames = {
    "расчётная точка", "граница СЗЗ", "жилая зона"};

// A calculation point on the plan (m, the sources' axes).
struct MapPoint {
  std::string name;
  double x = 0;
  double y = 0;
  PointKind kind = PointKind::kCalculation;
  friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

enum class ZoneKind { kSzz, kResidential };
inline constexpr int kZoneKinds = 2;
inline constexpr std::array<const char*, kZoneKinds> kZoneKindNames = {"СЗЗ", "жилая зона"};

// The kinds by their names, as the settings file writes them; nothing for another name.
std::optional<PointKind> PointKindNamed(std::string_view name);
std::optional<ZoneKind> ZoneKindNamed(std::string_view name);

// A polygon on the plan: the sanitary protection zone's boundary or a residential zone.
struct MapZone {
  std::string name;
  ZoneKind kind = ZoneKind::kSzz;
  std::vector<PlanPoint> vertices;  // in order; the last joins the first
  friend bool operator==(const MapZone&, const MapZone&) = default;
};

inline constexpr double kDefaultBoundarySpacing = 50;  // m between the boundary's points
// The most vertices a zone may have, so that a damaged file does not ask for millions.
inline constexpr std::size_t kMostZoneVertices = 10000;

// What the assessment is asked for beyond the map: the points typed or clicked, the zones,
// and the spacing of the points placed along the СЗЗ boundary.
struct AssessmentPlaces {
  std::vector<MapPoint> points;
  std::vector<MapZone> zones;
  double boundarySpacing = kDefaultBoundarySpacing;
  friend bool operator==(const AssessmentPlaces&, const AssessmentPlaces&) = default;
};

// What is wrong with a zone (fewer than three vertices, a side crossing another), in one
// message naming it, or nothing.
std::optional<std::string> ZoneProblem(std::size_t zone, const MapZone& z);

// What is wrong first with the places: a point off the plan's numbers, a zone (ZoneProblem,
// zones counted from 1), a spacing that is not above 0; or nothing.
std::optional<std::string> PlacesProblem(const AssessmentPlaces& places);

// Every point the figures are given for: the typed ones first, in their order, then for each
// СЗЗ boundary its vertices and points every `boundarySpacing` m along it ("граница СЗЗ").
std::vector<MapPoint> CalculationPoints(const AssessmentPlaces& places);

// One source's part of a point's figure at the wind that gives it.
struct SourceShare {
  std::size_t source = 0;  // its place in the request's sources
  double value = 0;        // mg/m³ (a group's: a share of the ПДК)
  double percent = 0;      // of the point's figure without background
};

// One pollutant's or group's figures at one point.
struct PointFigure {
  double value = 0;  // mg/m³; a group's is a share of the ПДК
  double valueWithBackground = 0;
  double share = 0;  // of the ПДК
  double shareWithBackground = 0;
  double direction = 0;  // degrees the wind blows from
  double speed = 0;      // m/s
  std::vector<SourceShare> sources;  // every source that adds, the largest first
};

// A point's figures: one per field of the map, in the order of FieldsOf (map_calculation.h):
// the pollutants by their numbers, then the groups.
struct PointResult {
  MapPoint point;
  bool outsideGrid = false;  // calculated all the same; its row says so
  std::vector<PointFigure> fields;
};

// The figures at every point, each worked at the point itself over the map's own winds and
// speeds; at a node of the map's grid they equal the node's figure to the bit.
std::vector<PointResult> ComputePointResults(const SiteMapRequest& request, const SiteMap& map,
                                             const std::vector<MapPoint>& points,
                                             unsigned threads);

// A point's largest share of the ПДК with background over its fields, by which the map
// colours it; 0 without fields.
double LargestShare(const PointResult& result);

// The largest share of the ПДК with background among a zone kind's points, for one field.
struct ZoneVerdict {
  PointKind kind = PointKind::kSzzBoundary;  // kSzzBoundary or kResidential
  std::size_t field = 0;                     // in the order of FieldsOf
  double shareWithBackground = 0;
  std::size_t point = 0;  // in the results
  bool withinLimit = true;  // at most 1
};

// For the СЗЗ boundary's points and for the residential ones, per field: the worst point;
// nothing for a kind without points.
std::vector<ZoneVerdict> Verdicts(const std::vector<PointResult>& results);

}  // namespace mirtal
