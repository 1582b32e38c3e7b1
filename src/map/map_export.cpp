/*
 * Writes a map's fields as CSV and shortens figures for display. MapCsv and GroupCsv share one
 * walk over the grid and differ in the header and in what they write of a node's value.
 */
#include "map/map_export.h"

#include <cstdio>
#include <cstdlib>

#include "core/fault.h"
#include "core/numbers.h"

namespace mirtal {
namespace {

// The grid's nodes a line each, with what `figures` writes of the node's value.
template <class Figures>
std::string Csv(const MapGrid& g, std::span<const double> values, const char* header,
                Figures figures) {
  std::string csv = std::string("\xEF\xBB\xBF") + header + "\r\n";
  for (int j = 0; j < g.ny; ++j) {
    const std::string y = NumberText(g.Y(j), ',');
    for (int i = 0; i < g.nx; ++i) {
      // Values lie row by row, i fastest; the index is widened before it is multiplied. With nx =
      // 147, node (2, 1) is value 149.
      const double v = values[static_cast<std::size_t>(j) * g.nx + i];
      csv += NumberText(g.X(i), ',') + ";" + y + ";" + figures(v) + "\r\n";
    }
  }
  return csv;
}

}  // namespace

std::string MapCsv(const MapGrid& grid, std::span<const double> c, double pdk) {
  return Csv(grid, c, "x;y;c_mg_m3;c_pdk", [pdk](double v) {
    return NumberText(v, ',') + ";" +
           NumberText((CheckedDouble(v) / CheckedDouble(pdk)).value(), ',');
  });
}

std::string GroupCsv(const MapGrid& grid, std::span<const double> share) {
  return Csv(grid, share, "x;y;c_pdk", [](double v) { return NumberText(v, ','); });
}

std::string RoundedText(double value, int digits, char separator) {
  char buf[64];
  // The scientific form has one digit before the point, hence digits - 1: 0.012345 to 3 digits
  // prints as 1.23e-02 and reads back as 0.0123.
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
  return NumberText(std::strtod(buf, nullptr), separator);
}

}  // namespace mirtal
