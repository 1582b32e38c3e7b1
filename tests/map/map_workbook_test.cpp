/*
 * Checks how report tables become an .xlsx file: the sheet names they get, what a write leaves on
 * disk when it succeeds or is refused, and what the cells hold afterwards. Most of the write tests
 * share one set of tables, whose odd values are chosen for the read-back test at the end. The
 * file-system tests look only at bytes and folder entries, while the read-back test passes the
 * file through openpyxl and compares its cells, formats and widths. The fixture makes a fresh
 * folder before each test, and the read-back fixture adds a process-wide locale that has to be
 * undone.
 */
#include "map/map_workbook.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/fault.h"
#include "core/file.h"
#include "support/file_bytes.h"
#include "support/gtest_extra.h"
#include "support/temporary_store.h"
#include "read_workbook.h"

namespace mirtal {
namespace {

namespace fs = std::filesystem;

// 38 characters
const std::string kLongName = "Максимальные концентрации по веществам";

struct SheetNamesCase {
  // Labels the row; the names in made stand in the order of those in asked, one for each table.
  std::string name;
  std::vector<std::string> asked;
  std::vector<std::string> made;
};

class SheetNamesTest : public testing::TestWithParam<SheetNamesCase> {};

TEST_P(SheetNamesTest, AreNamesThatExcelTakes) {
  std::vector<ReportTable> tables;
  for (const std::string& sheet : GetParam().asked) tables.push_back({.sheet = sheet});
  EXPECT_EQ(SheetNames(tables), GetParam().made);
}

// The limit of 31 counts characters, not UTF-8 bytes, and includes the suffix: " (2)" takes 4, so
// the second long name keeps 27 of its own. Names are compared after cleaning and without regard
// to case, yet each keeps its own spelling, so "точки" becomes "точки (3)". An apostrophe is
// replaced only at either end of a name, and "history" is numbered as if it were already taken.
INSTANTIATE_TEST_SUITE_P(
    Workbook, SheetNamesTest,
    testing::Values(
        SheetNamesCase{
            "forbidden_characters", {"Итоги: СЗЗ/жилая [ПДК]*?\\"}, {"Итоги_ СЗЗ_жилая _ПДК____"}},
        SheetNamesCase{"cut_at_31_characters", {kLongName}, {"Максимальные концентрации по ве"}},
        SheetNamesCase{"the_same_whatever_the_case",
                       {"Точки", "ТОЧКИ", "точки", "Ёж", "ёЖ"},
                       {"Точки", "ТОЧКИ (2)", "точки (3)", "Ёж", "ёЖ (2)"}},
        SheetNamesCase{"a_long_one_numbered_within_31",
                       {kLongName, kLongName},
                       {"Максимальные концентрации по ве", "Максимальные концентрации п (2)"}},
        SheetNamesCase{
            "the_same_once_cleaned", {"СЗЗ/жилая", "СЗЗ_жилая"}, {"СЗЗ_жилая", "СЗЗ_жилая (2)"}},
        SheetNamesCase{"apostrophes_at_the_ends", {"'Итог'", "Д'Арк"}, {"_Итог_", "Д'Арк"}},
        SheetNamesCase{"none_given", {"", ""}, {"Лист1", "Лист2"}},
        SheetNamesCase{"excel_keeps_history", {"history"}, {"history (2)"}}),
    test::RowName());

// A figure that 16 significant digits do not tell from its neighbours.
const double kSeventeenDigits = 0.1 + 0.2;

// Two tables ask for the same sheet name, and the third has an overlong name and no title. A
// column's third member is its number of decimals: 1 gives the format "0.0", 2 gives "0.00", and
// none leaves "General".
std::vector<ReportTable> AssessmentTables() {
  ReportTable points{
      .sheet = "Точки",
      .title = "Концентрации в расчётных точках",
      .columns = {{"Точка", ""}, {"X", "м", 1}, {"C", "мг/м³", std::nullopt}, {"Доля ПДК", "", 2}},
      .rows = {}};
  // The rows hold extremes on purpose: a negative, a zero, 1e-300, 1e20, a missing value
  // (monostate) and an empty text. The last two must leave no cell at all.
  points.rows = {{"РТ-1", 120.5, 0.1, 0.25},
                 {"Граница СЗЗ, север", -35.0, 1e-300, 1.0},
                 {"Жилой дом", 0.0, 123456.789, std::monostate{}},
                 {"", 1e20, kSeventeenDigits, 0.004}};
  ReportTable shares{.sheet = "Точки",
                     .title = "Вклады источников",
                     .columns = {{"Источник", ""}, {"Вклад", "%", 1}},
                     .rows = {{"Котельная", 62.5}, {"Цех №2", 37.5}}};
  ReportTable maxima{.sheet = kLongName,
                     .title = "",
                     .columns = {{"Вещество", ""}, {"См", "мг/м³"}},
                     .rows = {{"Диоксид азота", 0.0123}}};
  return {points, shares, maxima};
}

// A folder of its own for each test, under a name beyond ASCII.
class WorkbookTest : public testing::Test {
 protected:
  void SetUp() override { fs::create_directory(folder_); }

  // The folder's entries' names.
  std::vector<std::string> Entries() const {
    // The iterator's order is unspecified, which does not matter here: the tests expect one name
    // at most.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(PathUtf8(entry.path().filename()));
    return names;
  }

  // Members are initialised in the order of declaration, so the store must come before the folder
  // built from it, and the folder before the path.
  const test::TemporaryStore temporary_;
  const fs::path folder_ = temporary_.Folder() / PathFromUtf8("Отчёты Ивана");
  const fs::path path_ = folder_ / PathFromUtf8("Отчёт.xlsx");
};

// The writer's and libxlsxwriter's files in the temporary folder, where the workbook is made
// when the system's narrow code page cannot name the target's folder.
std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    const std::string name = PathUtf8(entry.path().filename());
    if (name.starts_with("mirtal-workbook-") || name.starts_with("tmp.")) names.push_back(name);
  }
  return names;
}

TEST_F(WorkbookTest, IsWrittenWholeInAFolderWithACyrillicNameAndLeavesNothingElseThere) {
  // The temporary folder is shared with other programs and runs, so the test compares it with its
  // earlier state instead of expecting it to be empty.
  const std::vector<std::string> before = TemporaryFiles();
  WriteWorkbook(path_, AssessmentTables());
  // An .xlsx file is a ZIP archive, and these four bytes are the signature that opens one.
  EXPECT_EQ(test::FileBytes(path_).substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Отчёт.xlsx"});
  EXPECT_EQ(TemporaryFiles(), before);
}

TEST_F(WorkbookTest, ReplacesAFileThatIsThere) {
  test::PutFileBytes(path_, "the old report");
  WriteWorkbook(path_, AssessmentTables());
  EXPECT_EQ(test::FileBytes(path_).substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Отчёт.xlsx"});
}

TEST_F(WorkbookTest, ARefusedWriteNamesThePathAndLeavesNoFile) {
  const fs::path missing = folder_ / PathFromUtf8("нет") / PathFromUtf8("Отчёт.xlsx");
  EXPECT_THROW_MSG(WriteWorkbook(missing, AssessmentTables()), Error,
                   "Unable to write to " + PathUtf8(missing));
  // The missing parent folder must not be created along the way either.
  EXPECT_TRUE(Entries().empty());

  // The second refusal: a folder stands where the file should go. It must stay a folder, still
  // empty, with no half-made file beside it.
  fs::create_directory(path_);
  EXPECT_THROW_MSG(WriteWorkbook(path_, AssessmentTables()), Error,
                   "Unable to write to " + PathUtf8(path_));
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::is_empty(path_));
  EXPECT_EQ(Entries(), std::vector<std::string>{"Отчёт.xlsx"});
}

TEST_F(WorkbookTest, ARelativePathIsNamedWhole) {
  const fs::path before = fs::current_path();
  fs::current_path(folder_);
  // On Windows the preferred separator is a wchar_t, so it is narrowed to join the UTF-8 message.
  const std::string separator(1, static_cast<char>(fs::path::preferred_separator));
  // The message gives the path absolute and normalised: "нет/../нет/a.xlsx" becomes "нет/a.xlsx"
  // under the working folder.
  EXPECT_THROW_MSG(
      WriteWorkbook(PathFromUtf8("нет/../нет/a.xlsx"), AssessmentTables()), Error,
      "Unable to write to " + PathUtf8(folder_) + separator + "нет" + separator + "a.xlsx");
  // The working folder belongs to the whole process, so later tests would inherit the change.
  fs::current_path(before);
}

TEST_F(WorkbookTest, AFigureThatIsNotFiniteIsAFaultAndWritesNothing) {
  std::vector<ReportTable> tables = AssessmentTables();
  // The bad figure sits in the second table, after a good first one, so an earlier valid table
  // must not leave a file behind. NaN and infinity are told apart by their messages.
  tables[1].rows[1][1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW_MSG(WriteWorkbook(path_, tables), Error, kInvalidOperation);
  tables[1].rows[1][1] = -std::numeric_limits<double>::infinity();
  EXPECT_THROW_MSG(WriteWorkbook(path_, tables), Error, kOverflow);
  EXPECT_TRUE(Entries().empty());
}

// openpyxl reads the workbook back, with a Python of this machine: a Windows test under Wine
// does not get its output back.
#ifndef _WIN32
using test::Figure;
using test::ReadBack;
using test::ReadCell;
using test::ReadSheet;

void ExpectText(const ReadSheet& sheet, const std::string& at, const std::string& text,
                bool bold = false) {
  // A failed ASSERT leaves only this helper, not the calling test; it is here so that at() below
  // does not throw for an absent cell.
  ASSERT_TRUE(sheet.cells.contains(at)) << sheet.name << "!" << at;
  const ReadCell& cell = sheet.cells.at(at);
  EXPECT_EQ(cell.type, "str") << at;
  EXPECT_EQ(cell.value, text) << at;
  EXPECT_EQ(cell.bold, bold) << at;
}

void ExpectFigure(const ReadSheet& sheet, const std::string& at, double figure,
                  const std::string& format) {
  ASSERT_TRUE(sheet.cells.contains(at)) << sheet.name << "!" << at;
  // Compared exactly, without tolerance. Figure returns NaN for text it cannot parse, and NaN
  // equals nothing, so that fails here too.
  EXPECT_EQ(Figure(sheet.cells.at(at)), figure) << at;
  EXPECT_EQ(sheet.cells.at(at).format, format) << at;
}

#endif

// The program runs in the locale of its environment, whose numbers have a decimal comma.
class WorkbookReadBackTest : public WorkbookTest {
 protected:
  void SetUp() override {
    WorkbookTest::SetUp();
#ifndef _WIN32
    // Fails the test, without running its body, if the locale is not installed. Under it, a number
    // written through the C library's locale would come out as "120,5".
    ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr);
#endif
  }
  // The locale is process-wide; "C" is the one a program starts with.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(WorkbookReadBackTest, HoldsASheetATableWithItsTitleHeadingsFiguresAndTexts) {
#ifdef _WIN32
  GTEST_SKIP() << "the workbook is read back with openpyxl, which a test under Wine cannot run";
#else
  WriteWorkbook(path_, AssessmentTables());
  const std::vector<ReadSheet> sheets = ReadBack(path_);
  // Stops the test before the indexing below could run past the end.
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].name, "Точки");
  EXPECT_EQ(sheets[1].name, "Точки (2)");
  EXPECT_EQ(sheets[2].name, "Максимальные концентрации по ве");

  const ReadSheet& points = sheets[0];
  ExpectText(points, "A1", "Концентрации в расчётных точках", true);
  ExpectText(points, "A2", "Точка", true);
  // The heading joins name and unit with a comma; a column without a unit, such as D, shows the
  // name alone.
  ExpectText(points, "B2", "X, м", true);
  ExpectText(points, "C2", "C, мг/м³", true);
  ExpectText(points, "D2", "Доля ПДК", true);
  // The pane's cell is the first one that scrolls, so the title and headings in rows 1 and 2 stay
  // in view.
  EXPECT_EQ(points.freeze, "A3");
  ExpectText(points, "A3", "РТ-1");
  ExpectFigure(points, "B3", 120.5, "0.0");
  ExpectFigure(points, "C3", 0.1, "General");
  ExpectFigure(points, "D3", 0.25, "0.00");
  ExpectText(points, "A4", "Граница СЗЗ, север");
  ExpectFigure(points, "B4", -35, "0.0");
  ExpectFigure(points, "C4", 1e-300, "General");
  ExpectFigure(points, "D4", 1, "0.00");
  ExpectText(points, "A5", "Жилой дом");
  ExpectFigure(points, "B5", 0, "0.0");
  ExpectFigure(points, "C5", 123456.789, "General");
  EXPECT_FALSE(points.cells.contains("D5"));
  EXPECT_FALSE(points.cells.contains("A6"));
  ExpectFigure(points, "B6", 1e20, "0.0");
  // Debian's libxlsxwriter writes a figure with 16 significant digits, one more than Excel shows.
  EXPECT_NEAR(Figure(points.cells.at("C6")), kSeventeenDigits, 1e-15 * kSeventeenDigits);
  // Shown as 0.00, but the stored figure is not rounded to the format.
  ExpectFigure(points, "D6", 0.004, "0.00");
  // One title, 4 headings and 4 rows of 4 make 21, less the missing D5 and A6.
  EXPECT_EQ(points.cells.size(), 19u);
  // Wide enough for what the column holds, the title left out: it runs on to the right.
  EXPECT_GE(points.widths.at("A"), 18);
  EXPECT_LT(points.widths.at("A"), 31);
  EXPECT_GE(points.widths.at("B"), 22);  // 1e20 with one decimal
  EXPECT_LT(points.widths.at("D"), points.widths.at("A"));

  const ReadSheet& shares = sheets[1];
  ExpectText(shares, "A1", "Вклады источников", true);
  ExpectText(shares, "B2", "Вклад, %", true);
  ExpectText(shares, "A4", "Цех №2");
  ExpectFigure(shares, "B3", 62.5, "0.0");
  ExpectFigure(shares, "B4", 37.5, "0.0");
  EXPECT_EQ(shares.freeze, "A3");

  // Without a title the headings open the sheet.
  const ReadSheet& maxima = sheets[2];
  ExpectText(maxima, "A1", "Вещество", true);
  ExpectText(maxima, "B1", "См, мг/м³", true);
  ExpectText(maxima, "A2", "Диоксид азота");
  ExpectFigure(maxima, "B2", 0.0123, "General");
  // With only the heading row above the figures, the pane starts one row higher than on the titled
  // sheets.
  EXPECT_EQ(maxima.freeze, "A2");
#endif
}

}  // namespace
}  // namespace mirtal
