#pragma once

#include <span>
#include <string>

#include "map/map_grid.h"

namespace mirtal {

// A pollutant's field as CSV: UTF-8 with its byte order mark, ";" between fields, CRLF, the
// header x;y;c_mg_m3;c_pdk and one node a line, rows from south to north, each figure in the
// number text with a decimal comma; the concentration without the background.
std::string MapCsv(const MapGrid& grid, std::span<const double> c, double pdk);

// A summation group's field in the same form: the header x;y;c_pdk, each node's sum of its
// members' shares of their ПДК, without the background.
std::string GroupCsv(const MapGrid& grid, std::span<const double> share);

// A figure for reading at a glance: rounded to `digits` significant digits, then in the
// number text with the separator.
std::string RoundedText(double value, int digits, char separator);

}  // namespace mirtal
