#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mirtal {

// A column of a report table: what it holds and the unit of its figures ("C", "мг/м³").
struct ReportColumn {
  std::string name;
  std::string unit{};  // empty when the column has none
  // The digits shown after the point; none: as many as the figure takes.
  std::optional<int> decimals = std::nullopt;
};

// A cell: empty, a figure or a text (UTF-8).
using ReportCell = std::variant<std::monostate, double, std::string>;

// One table of the assessment report, the same for its PDF, its workbook and its CSV.
struct ReportTable {
  std::string sheet;  // the workbook's sheet; the writer makes it a name Excel takes
  std::string title{};
  std::vector<ReportColumn> columns{};
  std::vector<std::vector<ReportCell>> rows{};
};

// The column's heading with its unit, "C, мг/м³"; the name alone when it has no unit.
inline std::string HeaderText(const ReportColumn& column) {
  return column.unit.empty() ? column.name : column.name + ", " + column.unit;
}

}  // namespace mirtal
