#pragma once

#include <string>

#include "map/concentration_map.h"

namespace mirtal {

// The grid as CSV: UTF-8 with its byte order mark, ";" between fields, CRLF, the header
// x;y;c_mg_m3;c_pdk and one node a line, rows from south to north, each figure in the
// number text with a decimal comma.
std::string MapCsv(const ConcentrationField& field, double pdk);

// A figure for reading at a glance: rounded to `digits` significant digits, then in the
// number text with the separator.
std::string RoundedText(double value, int digits, char separator);

}  // namespace mirtal
