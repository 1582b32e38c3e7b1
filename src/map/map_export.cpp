#include "map/map_export.h"

#include <cstdio>
#include <cstdlib>

#include "core/fault.h"
#include "core/numbers.h"

namespace mirtal {

std::string MapCsv(const ConcentrationField& field, double pdk) {
  const MapGrid& g = field.grid;
  std::string csv = "\xEF\xBB\xBFx;y;c_mg_m3;c_pdk\r\n";
  for (int j = 0; j < g.ny; ++j) {
    const std::string y = NumberText(g.Y(j), ',');
    for (int i = 0; i < g.nx; ++i) {
      const double c = field.c[static_cast<std::size_t>(j) * g.nx + i];
      csv += NumberText(g.X(i), ',') + ";" + y + ";" + NumberText(c, ',') + ";" +
             NumberText((CheckedDouble(c) / CheckedDouble(pdk)).value(), ',') + "\r\n";
    }
  }
  return csv;
}

std::string RoundedText(double value, int digits, char separator) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
  return NumberText(std::strtod(buf, nullptr), separator);
}

}  // namespace mirtal
