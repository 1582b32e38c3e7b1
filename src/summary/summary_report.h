#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/ini_file.h"
#include "summary/summary_table.h"

namespace mirtal {

inline constexpr std::size_t kReportColumns = kSummaryColumns.size();

// A saved maximum ground-level concentration with its pollutant's name.
struct ReportConcentration {
  int pollutant;
  std::string name;
  std::string value;  // the stored text
};

// What a report of the summary table holds, read from the store the way the
// summary window reads it; every text is UTF-8 and shown as stored.
struct SummaryReport {
  std::string title;
  std::string generatedAt;                          // date and time, as the caller formats them
  std::array<std::string, kReportColumns> headers;  // with their leading blanks
  SummaryCells cells;
  // The number text of a summed column's total; empty where the column is not
  // summed or not every one of its eight figures is a number.
  std::array<std::optional<std::string>, kReportColumns> totals;
  // The hazard class sentence, when "kop" holds all eight figures.
  std::optional<std::string> hazardSentence;
  std::vector<ReportConcentration> concentrations;  // pollutants with a saved "kon"
  // One line for each column of the table that lacks figures, in its order.
  std::vector<std::string> missingInTable;
  // The lines for the hazard class and the concentrations, when they lack figures.
  std::vector<std::string> missingBeyondTable;
};

inline constexpr const char* kReportTitle = "Итоговая таблица";
inline constexpr const char* kReportTotalsCaption = "Итого:";
inline constexpr const char* kReportProgramName = "mirtal — Расчет выбросов строительной площадки";

// Reads the store once, the table as the summary window reads it; a store without some figures
// gives a report that names them instead of failing.
SummaryReport BuildSummaryReport(const IniFile& store, char separator, std::string generatedAt);

// The summary table as the bytes of a CSV file for Russian spreadsheets: UTF-8
// with a byte-order mark, ';' between fields, CRLF line ends, a header row, the
// eight pollutants, the totals row, then the lines of `missingInTable` after an
// empty line.
std::string SummaryCsv(const SummaryReport& report);

// A field quoted when it holds ';', '"' or a line break, quotes doubled.
std::string CsvField(const std::string& text);

// The text with its leading and trailing blanks removed (the grid's headers
// are padded with blanks to look centred in their cells).
std::string TrimBlanks(const std::string& text);

}  // namespace mirtal
