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

// Everything a map is calculated from, once its fields have been read.
struct MapRequest {
  std::vector<MapSourceRow> sources;
  MapWeather weather;
  MapWind wind;
  double step = 5;
  std::vector<double> levels;  // shares of the ПДК
};

// The number a text holds, or nothing.
std::optional<double> NumberIn(std::string_view text, char separator);

// The number a field holds; fails with a message naming the field when its text is none.
double FieldNumber(std::string_view field, std::string_view text, char separator);

// What is wrong with the text of one cell of the source table, or nothing.
std::optional<std::string> SourceCellProblem(int row, int column, std::string_view text,
                                             char separator);

// The isoline levels as the field shows them: "0,05; 0,1; 0,2".
std::string LevelsText(const std::vector<double>& levels, char separator);
// The levels of such a text; fails with a message naming the field.
std::vector<double> ParseLevels(std::string_view text, char separator);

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
