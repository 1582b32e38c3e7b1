#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map/concentration_map.h"

namespace mirtal {

// One row of the map's source table, as the user keeps it.
struct MapSourceRow {
  std::string name;
  double X = 0;
  double Y = 0;
  double H = 0;
  double D = 0;
  double w0 = 0;
  double Tg = 0;
  double share = 0;  // % of the site's second emission of the pollutant
};

// The table's columns by their place. Their names keep to this scope; they stay plain
// numbers, as the table's column indices are.
struct SourceColumn {
  enum : int { kName, kX, kY, kH, kD, kW0, kTg, kShare };
};
inline constexpr int kSourceColumns = 8;
// The table's column titles, as the messages name them.
extern const std::array<const char*, kSourceColumns> kSourceColumnTitles;
// The row's numbers in the order of the columns from SourceColumn::kX on.
inline constexpr std::array<double MapSourceRow::*, kSourceColumns - SourceColumn::kX>
    kSourceNumbers{&MapSourceRow::X,  &MapSourceRow::Y,  &MapSourceRow::H,    &MapSourceRow::D,
                   &MapSourceRow::w0, &MapSourceRow::Tg, &MapSourceRow::share};

// The highest u* a map scans up to, m/s.
inline constexpr double kMaxUStar = 50;
// How far from the plan's corner a source may lie, m: farther than the largest plan
// (100 m to the pixel) and the reach of the highest source.
inline constexpr double kCoordinateLimit = 100000;
// A coordinate nearer to 0 than this, but not 0, is a slip: its square vanishes beside
// the nodes' and the scan's bearings divide by it.
inline constexpr double kLeastCoordinate = 0.001;

// Everything a map is calculated from, once its fields have been read.
struct MapRequest {
  std::vector<MapSourceRow> sources;
  MapWeather weather;
  MapWind wind;
  double step = 5;
  std::vector<double> levels;  // shares of the ПДК
};

// The fields of the map window that hold one number each.
enum class MapField {
  kTv,
  kA,
  kEta,
  kF,
  kDirection,
  kSpeed,
  kUStar,
  kStep,
  kScale,
  kStarX,
  kStarY
};

// The field's name as the messages give it: "Температура воздуха Tv".
const char* FieldName(MapField field);

// The number a text holds, or nothing.
std::optional<double> NumberIn(std::string_view text, char separator);

// Whether the number's text in a file (15 significant digits) reads back as the number itself.
bool KeepsInFile(double v);

// The number a field holds; fails with a message naming the field when its text is none.
double FieldNumber(std::string_view field, std::string_view text, char separator);

// What is wrong with the value of a field, or nothing.
std::optional<std::string> FieldValueProblem(MapField field, double v);
// What is wrong with the text of a field, or nothing: no number, one that its file would not
// keep, or one out of the field's bounds.
std::optional<std::string> FieldProblem(MapField field, std::string_view text, char separator);
// The number of a field; fails with FieldProblem.
double FieldValue(MapField field, std::string_view text, char separator);

// What is wrong with the text of one cell of the source table, or nothing; the gas
// temperature is checked against the air's, `airTemperature`, when there is one.
std::optional<std::string> SourceCellProblem(int row, int column, std::string_view text,
                                             char separator,
                                             std::optional<double> airTemperature = std::nullopt);

// A source's name as the table keeps it: without the blanks around it.
std::string SourceName(std::string_view typed);

// A direction outside 0–360° taken modulo 360, as its text shows it; one within stays as it is.
double DirectionWithin360(double degrees);

// The isoline levels as the field shows them: "0,05; 0,1; 0,2".
std::string LevelsText(const std::vector<double>& levels, char separator);
// The levels of such a text; fails with a message naming the field.
std::vector<double> ParseLevels(std::string_view text, char separator);
// What is wrong with the levels of such a text, or nothing.
std::optional<std::string> LevelsProblem(std::string_view text, char separator);
// The first item of such a text that is no number, with the levels before it; nothing when
// every item is one.
std::optional<std::string> BadLevel(std::string_view text, char separator,
                                    std::vector<double>* levels);

// What is wrong first with a request, field by field, or nothing.
std::optional<std::string> RequestProblem(const MapRequest& request);
// Fails with a message naming the first field a map cannot be calculated from.
void CheckRequest(const MapRequest& request);

// The message for a step that would make too many nodes.
std::string TooManyNodes(double step, double nodes, char separator);

// The sources of the request with their emissions: the share of the second emission.
std::vector<MapSource> EmittingSources(const MapRequest& request, double secondEmission);

// The grid of the request over a plan of width × height m, wide enough for the lines of its
// lowest level (a share of `pdk`) to close; fails with TooManyNodes when its step is too fine.
MapGrid RequestGrid(const MapRequest& request, const std::vector<MapSource>& sources, double pdk,
                    double width, double height, char separator);

}  // namespace mirtal
