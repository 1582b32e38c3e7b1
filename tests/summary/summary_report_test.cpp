/*
 * Checks the summary report from the store's text to the finished CSV. The fixture writes whole
 * sections into a temporary store, BuildSummaryReport reads them into cells, totals, the hazard
 * sentence, concentrations and notes on missing data, and SummaryCsv turns that report into text.
 * Build opens the store anew at each call, so a test has to write its entries before it builds.
 * The expected totals are plain sums of the figure arrays below.
 */
#include "summary/summary_report.h"

#include <gtest/gtest.h>

#include <array>

#include "support/shipped_reference.h"
#include "support/temporary_store.h"

namespace mirtal {
namespace {

using Texts = std::array<const char*, 8>;

// The shipped names, two of them with a separator and quotes for the CSV to escape.
Texts Names() {
  // to_array copies the shipped array, so the two replacements stay in this copy and the shared
  // constants keep their values.
  Texts names = std::to_array(test::kShippedNames);
  names[0] = "пыль; гипсовая";
  names[1] = "оксид \"углерода\"";
  return names;
}
// Entry i of each array belongs to pollutant i + 1. The sums are 1,158 for Sec, 21,106 for God,
// 66,9592 for kop and 0,467 for risk; changing a figure here changes the expected totals below.
const Texts kSec = {"0,342", "0,079", "0,021", "0,005", "0,118", "0,03", "0,002", "0,561"};
const Texts kGod = {"1,234", "12,5", "0,456", "0,021", "3,7", "0,85", "0", "2,345"};
const Texts kKop = {"8,2267", "3,6125", "7,6", "0,525", "37", "8,5", "0", "1,495"};
const Texts kRisk = {"0,092", "0,375", "0", "0", "0", "0", "0", "0"};

class SummaryReportTest : public testing::Test {
 protected:
  IniFile Store() const { return folder_.Store(); }
  void Put(const char* section, const Texts& texts) const { folder_.Put(section, texts); }
  // The three sections that describe the pollutants and hold no results. A test that stops here
  // sees the result columns as missing.
  void PutReference() const {
    Put("Naz", Names());
    Put("PDK", std::to_array(test::kShippedPdk));
    Put("kp", std::to_array(test::kShippedClasses));
  }
  void PutAll() const {
    PutReference();
    Put("Sec", kSec);
    Put("God", kGod);
    Put("kop", kKop);
    Put("risk", kRisk);
  }
  // The time is a fixed text, so the expected reports do not depend on the clock. The separator
  // has to match the stored figures: with the default comma, "7.6" is no number.
  SummaryReport Build(char separator = ',') const {
    return BuildSummaryReport(Store(), separator, "22.12.2026 17:50");
  }

  // GoogleTest makes a new fixture object for each test, so no entry passes from one test to the
  // next.
  test::TemporaryStore folder_;
};

TEST_F(SummaryReportTest, CsvOfAFullStore) {
  PutAll();
  // No kon entry is stored here, yet the text ends with the totals row: notes on data beyond the
  // table are not part of the CSV. The headers also lose the leading blanks they have in the
  // report.
  EXPECT_EQ(SummaryCsv(Build()),
            "\xEF\xBB\xBF"
            "Названия ЗВ;ПДК;Класс вещества;Выбросы ЗВ (сек);Выбросы ЗВ (год);КОП;Риск\r\n"
            "\"пыль; гипсовая\";0,15;3;0,342;1,234;8,2267;0,092\r\n"
            "\"оксид \"\"углерода\"\"\";3;4;0,079;12,5;3,6125;0,375\r\n"
            "оксид азота;0,06;3;0,021;0,456;7,6;0\r\n"
            "пыль металлическая;0,04;3;0,005;0,021;0,525;0\r\n"
            "пыль древесная;0,1;3;0,118;3,7;37;0\r\n"
            "пыль цемента;0,1;3;0,03;0,85;8,5;0\r\n"
            "абразивно-металлическая пыль;0,04;3;0,002;0;0;0\r\n"
            "углеводороды;1,5;4;0,561;2,345;1,495;0\r\n"
            "Итого:;;;1,158;21,106;66,9592;0,467\r\n");
}

TEST_F(SummaryReportTest, FullStoreGivesEverySection) {
  PutAll();
  IniFile store = Store();
  store.Write("kon", "2", "0,785");
  store.Write("kon", "5", "0,012");
  const SummaryReport report = Build();
  EXPECT_EQ(report.title, "Итоговая таблица");
  EXPECT_EQ(report.generatedAt, "22.12.2026 17:50");
  EXPECT_EQ(report.headers[0], "       Названия ЗВ");
  // Cells are indexed by row, then column, both from 0, so this is pollutant 8 in God. The
  // pollutant number of a concentration counts from 1, as the store's keys do.
  EXPECT_EQ(report.cells[7][4], "2,345");
  // The name, PDK and class columns have no total; the first one is at index 3.
  EXPECT_EQ(report.totals[0], std::nullopt);
  EXPECT_EQ(report.totals[5], "66,9592");
  EXPECT_EQ(report.hazardSentence, "Источник относится к  4  классу опасности");
  ASSERT_EQ(report.concentrations.size(), 2u);
  EXPECT_EQ(report.concentrations[0].pollutant, 2);
  EXPECT_EQ(report.concentrations[0].name, "оксид \"углерода\"");
  EXPECT_EQ(report.concentrations[0].value, "0,785");
  EXPECT_EQ(report.concentrations[1].name, "пыль древесная");
  EXPECT_TRUE(report.missingInTable.empty());
  EXPECT_EQ(report.missingBeyondTable,
            std::vector<std::string>{
                "Концентрации (раздел kon) не сохранены для веществ 1, 3, 4, 6, 7, 8."});
}

// The class comes from the total of the stored КОП figures, the one the window's box shows.
TEST_F(SummaryReportTest, HazardClassFromTheStoredKopTotal) {
  PutAll();
  // Replacing 37 by 1000 lifts the total from 66,9592 to 1029,9592, which moves the source from
  // class 4 to class 3.
  Store().Write("kop", "5", "1000");
  EXPECT_EQ(Build().hazardSentence, "Источник относится к  3  классу опасности");
}

TEST_F(SummaryReportTest, StoreWithoutResultsNamesTheMissingSections) {
  PutReference();
  Put("Sec", kSec);
  Put("God", kGod);
  const SummaryReport report = Build();
  EXPECT_EQ(report.totals[3], "1,158");
  EXPECT_EQ(report.totals[4], "21,106");
  EXPECT_EQ(report.totals[5], std::nullopt);
  EXPECT_EQ(report.totals[6], std::nullopt);
  EXPECT_EQ(report.cells[0][5], "");
  EXPECT_EQ(report.hazardSentence, std::nullopt);
  EXPECT_TRUE(report.concentrations.empty());
  const std::vector<std::string> inTable = {
      "Столбец «КОП» (раздел kop): нет данных; итог не подсчитан.",
      "Столбец «Риск» (раздел risk): нет данных; итог не подсчитан.",
  };
  const std::vector<std::string> beyondTable = {
      "Класс опасности не указан: в разделе kop нет всех восьми значений КОП.",
      "Концентрации (раздел kon) не сохранены ни для одного вещества.",
  };
  EXPECT_EQ(report.missingInTable, inTable);
  EXPECT_EQ(report.missingBeyondTable, beyondTable);
  const std::string csv = SummaryCsv(report);
  // An empty line parts the notes from the table. Each note is quoted because it contains a
  // semicolon.
  const std::string tail =
      "углеводороды;1,5;4;0,561;2,345;;\r\n"
      "Итого:;;;1,158;21,106;;\r\n"
      "\r\n"
      "\"Столбец «КОП» (раздел kop): нет данных; итог не подсчитан.\"\r\n"
      "\"Столбец «Риск» (раздел risk): нет данных; итог не подсчитан.\"\r\n";
  // Without this check a CSV shorter than the tail would make the subtraction below wrap around,
  // and substr would throw instead of the test failing plainly.
  ASSERT_GE(csv.size(), tail.size());
  EXPECT_EQ(csv.substr(csv.size() - tail.size()), tail);
}

TEST_F(SummaryReportTest, AbsentStoreStillGivesAReport) {
  const SummaryReport report = Build();
  EXPECT_EQ(report.cells[3][0], "");
  EXPECT_EQ(report.missingInTable.front(), "Столбец «Названия ЗВ» (раздел Naz): нет данных.");
  // One note for each column; the two beyond the table are for the hazard class and the
  // concentrations.
  EXPECT_EQ(report.missingInTable.size(), 7u);
  EXPECT_EQ(report.missingBeyondTable.size(), 2u);
  EXPECT_EQ(SummaryCsv(report).substr(0, 3), "\xEF\xBB\xBF");
}

// Each damaged column fails in its own way, and God, left whole, still gets its total.
TEST_F(SummaryReportTest, EntriesThatAreNoNumbersAreNamed) {
  PutAll();
  IniFile store = Store();
  store.Write("kop", "3", "7.6");
  store.Write("Sec", "2", "");
  store.Write("Sec", "6", "");
  // Each figure is a valid double, but their sum, 2E308, is above the largest one (about 1,8E308),
  // so the column is reported as too large and not as holding a bad entry.
  store.Write("risk", "1", "1E308");
  store.Write("risk", "2", "1E308");
  store.Write("Naz", "4", "");
  const SummaryReport report = Build();
  // A text that is no number is still shown as stored; only the total and the hazard class are
  // withheld.
  EXPECT_EQ(report.cells[2][5], "7.6");
  EXPECT_EQ(report.totals[3], std::nullopt);
  EXPECT_EQ(report.totals[4], "21,106");
  EXPECT_EQ(report.totals[5], std::nullopt);
  EXPECT_EQ(report.totals[6], std::nullopt);
  const std::vector<std::string> inTable = {
      "Столбец «Названия ЗВ» (раздел Naz): нет данных для вещества 4.",
      "Столбец «Выбросы ЗВ (сек)» (раздел Sec): нет данных для веществ 2, 6; итог не подсчитан.",
      "Столбец «КОП» (раздел kop): у вещества 3 не число «7.6»; итог не подсчитан.",
      "Столбец «Риск» (раздел risk): сумма слишком велика; итог не подсчитан.",
  };
  EXPECT_EQ(report.missingInTable, inTable);
  EXPECT_EQ(report.hazardSentence, std::nullopt);
}

TEST_F(SummaryReportTest, TotalsUseTheProgramsDecimalSeparator) {
  // 0.5 + 6 × 1 + 1.25 = 7.75. The other sections are absent, so the totals row is searched for
  // within the text, as notes follow it.
  Put("Sec", {"0.5", "1", "1", "1", "1", "1", "1", "1.25"});
  const SummaryReport report = Build('.');
  EXPECT_EQ(report.totals[3], "7.75");
  EXPECT_NE(SummaryCsv(report).find("Итого:;;;7.75;;;\r\n"), std::string::npos);
}

// A semicolon, a quote or either line-end character calls for quotes, and inner quotes are
// doubled. A decimal comma or outer blanks do not.
TEST(CsvFieldTest, QuotedOnlyWhenNeeded) {
  const std::pair<const char*, const char*> cases[] = {
      {"0,15", "0,15"},
      {"", ""},
      {"a;b", "\"a;b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rend", "\"cr\rend\""},
      {"  padded  ", "  padded  "},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(CsvField(text), field) << text;
}

}  // namespace
}  // namespace mirtal
