#include "map/assessment_report.h"

#include <utility>

#include "core/error.h"
#include "core/file.h"
#include "map/map_calculation.h"
#include "map/map_workbook.h"

namespace mirtal {

namespace fs = std::filesystem;

AssessmentReport MakeAssessmentReport(const MapSettings& settings, const SiteMapRequest& request,
                                      const SiteMap& map, const StorePollutants& store,
                                      const ReportDetails& details, std::string date,
                                      unsigned threads) {
  AssessmentReport r;
  r.details = details;
  r.date = std::move(date);
  r.settings = &settings;
  r.request = &request;
  r.map = &map;
  r.points = CalculationPoints(settings.places);
  r.results = ComputePointResults(request, map, r.points, threads);
  r.verdicts = Verdicts(r.results);
  for (const MapFieldRef field : FieldsOf(map))
    r.fieldNames.push_back(FactsOf(map, request, store, field).name);
  return r;
}

std::string PointsCsv(const AssessmentReport&) { return "\xEF\xBB\xBF"; }

fs::path ReportPdfPath(const fs::path& folder, const std::string& stem) {
  return folder / PathFromUtf8(stem + ".pdf");
}
fs::path ReportWorkbookPath(const fs::path& folder, const std::string& stem) {
  return folder / PathFromUtf8(stem + ".xlsx");
}
fs::path ReportPointsCsvPath(const fs::path& folder, const std::string& stem) {
  return folder / PathFromUtf8(stem + "-tochki.csv");
}

void WriteAssessmentReport(const fs::path& folder, const std::string& stem,
                           const AssessmentReport& report, const ReportPdfWriter& pdf) {
  if (pdf) pdf(ReportPdfPath(folder, stem), report);
  WriteWorkbook(ReportWorkbookPath(folder, stem), report.tables);
}

}  // namespace mirtal
