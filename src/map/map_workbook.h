#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "map/report_tables.h"

namespace mirtal {

// The tables as an Excel workbook (.xlsx), one sheet a table: the title above the bold
// header row, which stays in view while the rows scroll; figures stored as numbers in the
// column's number format, texts as texts. Written to a temporary file beside `path`, which
// replaces `path` only once the whole workbook is in it; fails with "Unable to write to
// <path>" (absolute, in the system's form) and leaves no file. A figure that is not finite
// is a floating-point fault.
void WriteWorkbook(const std::filesystem::path& path, const std::vector<ReportTable>& tables);

// The sheets' names, a table's each: its own with what Excel refuses ([]:*?/\, an
// apostrophe at either end) made "_", cut to 31 characters, and a name that another sheet
// has already, whatever the case of its letters, numbered "Точки (2)".
std::vector<std::string> SheetNames(const std::vector<ReportTable>& tables);

}  // namespace mirtal
