/*
 * Checks the assessment report in two stages: the tables built in memory from a calculated map,
 * and the PDF, workbook and CSV written from them. One sample site is calculated once and shared
 * read-only, so a test that needs a variant changes a copy. Table cells are found by sheet name
 * and header text and compared with the figures of the map or report they came from. The writing
 * tests pass in their own PDF writer, which lets them make that step succeed or fail at will, and
 * compare folder listings to see what was left behind.
 */
#include "map/assessment_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file.h"
#include "map/map_calculation.h"
#include "map_test_sites.h"
#include "read_workbook.h"
#include "support/file_bytes.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

// Seven sources of three kinds about the plan, two pollutants and their group, a background,
// the СЗЗ round the plan and a farm far to the west, off the grid; the map on a coarse grid.
struct Site {
  // The steps depend on one another: r refers to settings.request, so the sources, background and
  // groups must be set before SettingsRequest reads the settings, and the map and then the report
  // are made from that request.
  Site() {
    settings = DefaultMapSettings(262, 218, 524, 457);
    MapRequest& r = settings.request;
    r.step = 20;
    r.sources.clear();
    for (int k = 0; k < 7; ++k) {
      // Sources stand 60 m apart in x, from 60 to 420, while y cycles through 100, 140 and 180;
      // the fifth (k = 4) is at (300, 140).
      SiteSource s = SiteStackAt("Источник " + std::to_string(k + 1), {60.0 + 60 * k, 100.0 + 40 * (k % 3)});
      s.kind = static_cast<SourceKind>(k % 3);
      if (s.kind == SourceKind::kArea) s.H = 2;
      s.M[1] = 0.01 * (k + 1);
      // Only sources 1, 3, 5 and 7 are given this emission, so the two pollutants have different
      // sets of contributors. M is indexed by pollutant number, counted from 1.
      if (k % 2 == 0) s.M[3] = 0.004 * (k + 1);
      r.sources.push_back(s);
    }
    r.background[1] = 0.02;
    // With pollutants 1 and 3 and this group there are three fields, hence three rows per point
    // and three maxima in the tests below.
    r.groups = {{"Пыль и азот", {1, 3}}};
    settings.places.points = {{"Хутор", -30000, 200, PointKind::kResidential},
                              {"Ворота", 262, 60, PointKind::kCalculation}};
    settings.places.zones = {{"СЗЗ", ZoneKind::kSzz, {{0, 0}, {524, 0}, {524, 457}, {0, 457}}}};
    // The boundary is 2 * (524 + 457) = 1962 m long, so points at 100, 200, ... 1900 m add 19 to
    // the 4 vertices. The distance runs on round the corners; starting afresh on each side would
    // give 5 + 4 + 5 + 4 = 18.
    settings.places.boundarySpacing = 100;
    for (int p = 1; p <= kPollutantCount; ++p) store.names[p] = "вещество " + std::to_string(p);
    store.pdk = test::ShippedPdk();
    request = SettingsRequest(settings, store, ',');
    map = ComputeSiteMap(request, 4);
    report = MakeAssessmentReport(settings, request, map, store,
                                  {"Корпус", "ул. Новая, 5", "ООО «Эко»", "Иванова"},
                                  "25.12.2026", 4);
  }
  MapSettings settings;
  StorePollutants store;
  SiteMapRequest request;
  SiteMap map;
  AssessmentReport report;
};

// Built at the first call and kept for the whole run, since calculating the map for each test
// would repeat the same work.
const Site& TheSite() {
  static const Site site;
  return site;
}

// The reference points into r and lasts no longer than the report. A missing sheet throws, as
// there is no table to return.
const ReportTable& TableOf(const AssessmentReport& r, const std::string& sheet) {
  for (const ReportTable& t : r.tables)
    if (t.sheet == sheet) return t;
  throw Error("no table " + sheet);
}

// A missing header marks the test as failed but returns column 0, so the remaining checks still
// run.
std::size_t Column(const ReportTable& t, const std::string& header) {
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    if (HeaderText(t.columns[c]) == header) return c;
  ADD_FAILURE() << "no column " << header << " in " << t.sheet;
  return 0;
}

// A cell without a number counts as 0, so unused share columns add nothing to a sum. An empty cell
// and a stored zero look alike here; tests that care ask for std::monostate or double themselves.
double FigureAt(const std::vector<ReportCell>& row, std::size_t c) {
  return std::holds_alternative<double>(row[c]) ? std::get<double>(row[c]) : 0;
}

TEST(AssessmentReportTables, EveryTableInItsOrderWithUnitsInTheColumns) {
  const AssessmentReport& r = TheSite().report;
  std::vector<std::string> sheets;
  for (const ReportTable& t : r.tables) sheets.push_back(t.sheet);
  EXPECT_EQ(sheets, (std::vector<std::string>{"Источники", "Погода и ветер", "Максимумы", "Точки",
                                              "Заключение"}));
  const ReportTable& sources = TableOf(r, "Источники");
  ASSERT_EQ(sources.rows.size(), 7u);
  // Each source's parameters that count for its kind, and its emission of each pollutant.
  const std::size_t tg = Column(sources, "Tg, °C"), length = Column(sources, "Длина, м");
  const std::size_t m3 = Column(sources, "M вещество 3, г/с");
  // Row 0 is a source of kind 0, with a gas temperature and no length; row 2 is of kind 2, the
  // other way round. Row 4 is k = 4, whose emission is 0.004 * 5 = 0.02.
  EXPECT_EQ(FigureAt(sources.rows[0], tg), 100);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(sources.rows[0][length]));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(sources.rows[2][tg]));
  EXPECT_EQ(FigureAt(sources.rows[2], length), 20);
  EXPECT_EQ(FigureAt(sources.rows[4], m3), 0.004 * 5);
  EXPECT_TRUE(std::holds_alternative<double>(sources.rows[1][m3]));
  // The maxima are the map's.
  const ReportTable& maxima = TableOf(r, "Максимумы");
  ASSERT_EQ(maxima.rows.size(), 3u);
  // Exact equality is meant: the table carries the map's own doubles, unrounded. The group's row
  // follows those of both pollutants, hence index 2.
  EXPECT_EQ(FigureAt(maxima.rows[0], Column(maxima, "C, мг/м³")), TheSite().map.pollutants[0].maximum.value);
  EXPECT_EQ(FigureAt(maxima.rows[2], Column(maxima, "Доля ПДК с фоном")),
            TheSite().map.groups[0].maximum.shareWithBackground);
}

// Per point and field: the five largest sources by number, the rest summed, 100 % in all.
TEST(AssessmentReportTables, ThePointsNameTheFiveLargestSourcesAndSumTheRest) {
  const AssessmentReport& r = TheSite().report;
  const ReportTable& points = TableOf(r, "Точки");
  // The two typed, the boundary's 4 vertices and a point every 100 m of its 1962.
  ASSERT_EQ(r.results.size(), 2 + 4 + 19u);
  ASSERT_EQ(points.rows.size(), r.results.size() * 3);
  // Each of the five sources takes two columns, its number and its percentage: source s is at
  // first + 2 * s and its share one further, so the third (s = 2) is at first + 4 and first + 5.
  const std::size_t first = Column(points, "Источник 1, №");
  const std::size_t rest = Column(points, "Остальные, %");
  bool restUsed = false;
  for (std::size_t k = 0; k < points.rows.size(); ++k) {
    const auto& row = points.rows[k];
    // Rows go point by point with three fields each: row 7 is point 7 / 3 = 2, field 7 % 3 = 1.
    const PointFigure& figure = r.results[k / 3].fields[k % 3];
    SCOPED_TRACE(k);
    double sum = FigureAt(row, rest);
    for (std::size_t s = 0; s < 5 && s < figure.sources.size(); ++s) {
      // The figure counts sources from 0, the table from 1.
      EXPECT_EQ(FigureAt(row, first + 2 * s), figure.sources[s].source + 1.0);
      sum += FigureAt(row, first + 2 * s + 1);
    }
    if (figure.sources.size() > 5) restUsed = true;
    // A field to which no source contributes has no shares to add up to 100.
    if (!figure.sources.empty()) {
      EXPECT_NEAR(sum, 100, 1e-9);
    }
  }
  // Guards the loop against passing without a single row that had more than five contributing
  // sources.
  EXPECT_TRUE(restUsed);
  EXPECT_EQ(std::get<std::string>(points.rows[0][Column(points, "Вне сетки")]), "да");
  const ReportTable& verdict = TableOf(r, "Заключение");
  ASSERT_EQ(verdict.rows.size(), r.verdicts.size());
  ASSERT_EQ(verdict.rows.size(), 6u);
  for (std::size_t k = 0; k < verdict.rows.size(); ++k)
    EXPECT_EQ(std::get<std::string>(verdict.rows[k].back()), r.verdicts[k].withinLimit ? "да" : "нет");
}

TEST(AssessmentReportTables, PlacesThatCannotBeWorkedAreRefused) {
  const Site& site = TheSite();
  MapSettings settings = site.settings;
  // The last corner gives way to a repeat of the third, so the zone still has four vertices and is
  // refused for its shape, not for having too few. The request and map remain those of the good
  // site.
  settings.places.zones[0].vertices.pop_back();
  settings.places.zones[0].vertices.push_back({524, 457});  // a vertex twice
  EXPECT_THROW_MSG(MakeAssessmentReport(settings, site.request, site.map, site.store, {}, "", 1),
                   Error, "Зона 1 («СЗЗ»): стороны пересекаются.");
}

void FakePdf(const fs::path& path, const AssessmentReport&) { test::PutFileBytes(path, "%PDF"); }

// The order of a directory_iterator is unspecified, so the names are sorted by bytes; "-" comes
// before ".", which puts the CSV first. The folder must exist, and its subfolders are not entered.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(PathUtf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AssessmentReportFiles, AllThreeAreWrittenAndTheWorkbookHoldsTheTables) {
  const test::TemporaryStore dir;
  const fs::path folder = dir.Folder() / PathFromUtf8("отчёт");
  fs::create_directory(folder);
  WriteAssessmentReport(folder, "площадка", TheSite().report, FakePdf);
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"площадка-tochki.csv", "площадка.pdf",
                                                       "площадка.xlsx"}));
  EXPECT_EQ(test::FileBytes(folder / PathFromUtf8("площадка-tochki.csv")), PointsCsv(TheSite().report));
#ifndef _WIN32
  const auto sheets = test::ReadBack(folder / PathFromUtf8("площадка.xlsx"));
  ASSERT_EQ(sheets.size(), 5u);
  EXPECT_EQ(sheets[3].name, "Точки");
  // The title above the header row; the header with its unit; a figure stored as a number.
  const auto& cells = sheets[3].cells;
  ASSERT_TRUE(cells.contains("G2"));
  EXPECT_EQ(cells.at("G2").value, "C, мг/м³");
  EXPECT_EQ(test::Figure(cells.at("C3")), -30000);
  // libxlsxwriter writes 16 significant digits.
  const double c = TheSite().report.results[0].fields[0].value;
  // Rounding to 16 digits shifts a value by at most 5e-16 of itself, so the tolerance is relative;
  // a fixed one could be too loose for a small concentration.
  EXPECT_NEAR(test::Figure(cells.at("G3")), c, 1e-15 * c);
#endif
}

// The folder is given as a function because the parameters are made before any test has its
// temporary folder.
struct RefusalRow {
  const char* name;
  std::function<fs::path(const fs::path&)> folder;  // made in the temporary folder
  ReportPdfWriter pdf;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const RefusalRow& row, std::ostream* os) { *os << row.name; }

class AssessmentReportRefused : public testing::TestWithParam<RefusalRow> {};

// Tests run as root: a folder that is not there, or a file in its place, is what refuses.
TEST_P(AssessmentReportRefused, LeavesNoFileAndNamesTheFolder) {
  const test::TemporaryStore dir;
  const fs::path folder = GetParam().folder(dir.Folder());
  // Taken after the row's function has run, as that may itself create the file or folder; only
  // what the report adds should show as a difference.
  const std::vector<std::string> before = Entries(dir.Folder());
  const bool made = fs::is_directory(folder);
  const std::vector<std::string> inside = made ? Entries(folder) : std::vector<std::string>{};
  // The same message is expected for each cause: even the PDF writer's own "no printer" must come
  // out as the folder that could not be written to.
  EXPECT_THROW_MSG(WriteAssessmentReport(folder, "r", TheSite().report, GetParam().pdf), Error,
                   "Unable to write to " + PathUtf8(fs::absolute(folder)) + ".");
  EXPECT_EQ(Entries(dir.Folder()), before);
  if (made) {
    // Entries lists one level only, so leftovers inside the target need this second comparison.
    EXPECT_EQ(Entries(folder), inside);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, AssessmentReportRefused,
    testing::Values(
        RefusalRow{"NotThere", [](const fs::path& d) { return d / PathFromUtf8("нет"); }, FakePdf},
        RefusalRow{"AFile",
                   [](const fs::path& d) {
                     test::PutFileBytes(d / PathFromUtf8("файл"), "x");
                     return d / PathFromUtf8("файл");
                   },
                   FakePdf},
        // The PDF failing after the others could have been made.
        RefusalRow{"ThePdfFails",
                   [](const fs::path& d) {
                     fs::create_directory(d / "out");
                     return d / "out";
                   },
                   [](const fs::path&, const AssessmentReport&) { throw Error("no printer"); }},
        // The workbook's name taken by a folder: the PDF made first goes again.
        RefusalRow{"TheWorkbookFails",
                   [](const fs::path& d) {
                     // The report is written under the name "r", so this folder blocks r.xlsx. It
                     // must itself still be there afterwards, being part of the earlier listing.
                     fs::create_directories(d / "out" / "r.xlsx");
                     return d / "out";
                   },
                   FakePdf}),
    test::RowName());

}  // namespace
}  // namespace mirtal
