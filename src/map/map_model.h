#pragma once

// What a map of the whole site is calculated from and what it gives: the sources of every
// kind with their emission of each pollutant, the weather and winds, the grid, the ПДК,
// the background and the summation groups; then the field of every pollutant and group
// with its maximum. ComputeSiteMap (concentration_map.h) takes the one and returns the
// other; the window and the command-line tool both call it.

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "map/map_grid.h"
#include "map/plumes.h"
#include "store/results_store.h"

namespace mirtal {

// How a source emits.
enum class SourceKind {
  // «точечный»: a stack whose gas is warmer than the air (Tg > Tv); the single-source
  // formulas of the concentration window, unchanged.
  kHotPoint,
  // «точечный холодный»: a vent whose gas is no warmer than the air, or whose lift does not
  // count; Tg is not used. The cold-emission forms: Cm = A·M·F·n·η·K / H^(4/3), K = D / (8·V1),
  // n of v′m, Xm = (5 − F)/4·d·H with d and um by the band of v′m; below v′m = 0,5 the
  // very-low-speed form Cm = A·M·F·m′·η / H^(7/3), m′ = 0,9.
  kColdPoint,
  // «площадной»: an unorganised source spread evenly over a rectangle on the plan, worked as
  // equal point sub-sources of the very-low-speed form at the centres of a regular
  // subdivision of it (AreaSubdivision in plumes.h says how fine).
  kArea,
};

inline constexpr int kSourceKinds = 3;
// The kinds' names as the user reads and writes them, in the order of SourceKind.
inline constexpr std::array<const char*, kSourceKinds> kSourceKindNames = {
    "точечный", "точечный холодный", "площадной"};

// One source of the site. Which of the geometry's fields count depends on its kind.
struct SiteSource {
  std::string name;
  SourceKind kind = SourceKind::kHotPoint;
  double X = 0;  // m to the east of the plan's lower-left corner; an area source's centre
  double Y = 0;  // m to the north of it
  double H = 0;  // height above the ground, m
  // Point sources: the mouth's diameter, m, and the exit velocity, m/s.
  double D = 0;
  double w0 = 0;
  double Tg = 0;  // the gas temperature, °C: hot point sources only
  // Area sources: the rectangle's length and width, m, and how far its length is turned
  // clockwise from the east, degrees (0: the length runs west to east; 90: north to south).
  double length = 0;
  double width = 0;
  double rotation = 0;
  PollutantValues M;  // g/s of each pollutant 1 to 8; most are 0
};

// Pollutants whose effects add up: the group's value at a node is the largest, over the
// scanned winds, of the sum of its members' shares of their ПДК at that node and wind.
struct SummationGroup {
  std::string name;
  std::vector<int> members;  // pollutant numbers 1 to 8, each once
};

// Everything one map of the site is calculated from.
struct SiteMapRequest {
  std::vector<SiteSource> sources;
  MapWeather weather;
  MapWind wind;
  MapGrid grid;  // SiteGrid (map_grid.h) makes the usual one
  PollutantValues pdk;         // mg/m³; needed for every pollutant that is emitted or grouped
  PollutantValues background;  // mg/m³ already in the air, added to each field; 0 by default
  std::vector<SummationGroup> groups;
};

// A field's figures, one per node in the grid's order: a fixed-size array of doubles that is
// made without setting them, since the scan writes every node itself (a site's map may have
// millions of nodes in each of a dozen fields, and setting them first would take longer
// than the scan of most of them).
class NodeValues {
 public:
  NodeValues() = default;
  explicit NodeValues(std::size_t size);
  NodeValues(const NodeValues& other);
  NodeValues& operator=(const NodeValues& other);
  NodeValues(NodeValues&&) noexcept = default;
  NodeValues& operator=(NodeValues&&) noexcept = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double operator[](std::size_t node) const { return values_[node]; }
  double& operator[](std::size_t node) { return values_[node]; }
  const double* data() const { return values_.get(); }
  double* data() { return values_.get(); }
  const double* begin() const { return data(); }
  const double* end() const { return data() + size_; }
  std::span<const double> span() const { return {data(), size_}; }
  std::vector<double> ToVector() const { return {begin(), end()}; }
  friend bool operator==(const NodeValues& a, const NodeValues& b);

 private:
  std::unique_ptr<double[]> values_;
  std::size_t size_ = 0;
};

// A field's highest node and the wind that gives it: the first of the scan's winds in its
// order (each direction at every speed, the uniform directions 0°, 1°, … first, then the
// straight winds from each source's place in the order of the sources).
struct FieldMaximum {
  // A pollutant's in mg/m³; a group's is a share of the ПДК, so value = share.
  double value = 0;
  double valueWithBackground = 0;
  double share = 0;  // of the ПДК
  double shareWithBackground = 0;
  std::size_t node = 0;  // in the grid's order
  double x = 0;          // m, the node on the plan
  double y = 0;
  double direction = 0;  // degrees the wind blows from
  double speed = 0;      // m/s
};

// The field of one emitted pollutant, without its background.
struct PollutantField {
  int pollutant = 0;  // 1 to 8
  double pdk = 0;
  double background = 0;
  NodeValues c;  // mg/m³ per node
  FieldMaximum maximum;
};

// The field of one summation group, without its members' background.
struct GroupField {
  std::size_t group = 0;       // its place in the request's groups
  double backgroundShare = 0;  // the sum of the members' background / ПДК
  NodeValues share;            // the sum of the members' c / ПДК per node
  FieldMaximum maximum;
};

// A site's map: a field for every pollutant with an emission, in the order of their
// numbers, and for every group, in the request's order.
struct SiteMap {
  MapGrid grid;
  std::vector<double> speeds;  // the wind speeds scanned, m/s, ascending
  std::vector<PollutantField> pollutants;
  std::vector<GroupField> groups;
  bool cancelled = false;  // then no field holds figures
};

}  // namespace mirtal
