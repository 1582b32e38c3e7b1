#pragma once

// The assessment an engineer hands in, without a window: its tables (the sources, the
// weather and wind, the maxima, the points with the sources' contributions, the verdict),
// which the PDF, the workbook and the points' CSV are all made of, and the writing of the
// three files together.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_points.h"
#include "map/map_settings.h"
#include "map/report_tables.h"

namespace mirtal {

// Everything the three files are made of.
struct AssessmentReport {
  ReportDetails details;
  std::string date;  // "25.12.2026"
  // The sources, the weather and wind, the maxima, the points, the verdict, in that order.
  std::vector<ReportTable> tables;
  const MapSettings* settings = nullptr;
  const SiteMapRequest* request = nullptr;
  const SiteMap* map = nullptr;
  std::vector<MapPoint> points;
  std::vector<PointResult> results;
  std::vector<ZoneVerdict> verdicts;
  std::vector<std::string> fieldNames;  // in the order of FieldsOf
};

// The report of a calculated map: its points' figures worked out on `threads` threads and
// every table filled; fails with PlacesProblem's message for places it cannot work. The
// settings, request and map must outlive it.
AssessmentReport MakeAssessmentReport(const MapSettings& settings, const SiteMapRequest& request,
                                      const SiteMap& map, const StorePollutants& store,
                                      const ReportDetails& details, std::string date,
                                      unsigned threads);

// The points' table as CSV in the map's conventions: UTF-8 with its byte order mark, ";"
// between fields, every figure in the number text with a decimal comma, CRLF; a text with
// ";", a quote or a line end in quotes.
std::string PointsCsv(const AssessmentReport& report);

// A table as CSV in the same conventions, its header the columns' names with their units.
std::string TableCsv(const ReportTable& table);

// The verdict in lines the command prints: the zone, the field, its largest share of the ПДК
// with background, the point, and whether it is within 1 ПДК.
std::vector<std::string> VerdictLines(const AssessmentReport& report);

// What writes the PDF; the program's is made with Qt, which this library does not link.
using ReportPdfWriter =
    std::function<void(const std::filesystem::path&, const AssessmentReport&)>;

// The files of a report named `stem` in `folder`.
std::filesystem::path ReportPdfPath(const std::filesystem::path& folder, const std::string& stem);
std::filesystem::path ReportWorkbookPath(const std::filesystem::path& folder,
                                         const std::string& stem);
std::filesystem::path ReportPointsCsvPath(const std::filesystem::path& folder,
                                          const std::string& stem);

// Writes <folder>/<stem>.pdf, <stem>.xlsx and <stem>-tochki.csv, all or none: when any fails,
// "Unable to write to <folder>." and no file is left.
void WriteAssessmentReport(const std::filesystem::path& folder, const std::string& stem,
                           const AssessmentReport& report, const ReportPdfWriter& pdf);

}  // namespace mirtal
