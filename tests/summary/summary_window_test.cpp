#include <QtTest>

#include <string>

#include "summary/form11.h"
#include "support/window_test_support.h"

using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

namespace {

const char* const kHeaders[] = {"       Названия ЗВ", "     ПДК",         "Класс вещества",
                                "Выбросы ЗВ (сек)",  "Выбросы ЗВ (год)", "       КОП",
                                "       Риск"};
const char* const kNames[] = {"пыль гипсовая",      "оксид углерода",
                              "оксид азота",        "пыль металлическая",
                              "пыль древесная",     "пыль цемента",
                              "абразивно-металлическая пыль", "углеводороды"};
const char* const kPdk[] = {"0,15", "3", "0,06", "0,04", "0,1", "0,1", "0,04", "1,5"};
const char* const kClasses[] = {"3", "4", "3", "3", "3", "3", "3", "4"};
const char* const kSec[] = {"0,342", "0,079", "0,021", "0,005", "0,118", "0,03", "0,002", "0,561"};
const char* const kGod[] = {"1,234", "12,5", "0,456", "0,021", "3,7", "0,85", "0", "2,345"};
const char* const kKop[] = {"8,2267", "3,6125", "7,6", "0,525", "37", "8,5", "0", "1,495"};
const char* const kRisk[] = {"0,092", "0,375", "0", "0", "0", "0", "0", "0"};
// The plain sums of the columns above.
const char* const kTotals[] = {"1,158", "21,106", "66,9592", "0,467"};

void WriteSection(const ProgramFolder& folder, const char* section, const char* const* texts) {
  for (int i = 1; i <= 8; ++i) folder.Write(section, std::to_string(i), texts[i - 1]);
}

void WriteAll(const ProgramFolder& folder) {
  WriteSection(folder, "Sec", kSec);
  WriteSection(folder, "God", kGod);
  WriteSection(folder, "kop", kKop);
  WriteSection(folder, "risk", kRisk);
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList Boxes(const TForm11& form) {
  return {form.Edit1->text(), form.Edit2->text(), form.Edit3->text(), form.Edit4->text()};
}

// The expected text of a data cell of the full table.
QString Full(int col, int row) {
  const char* const* columns[] = {kNames, kPdk, kClasses, kSec, kGod, kKop, kRisk};
  return Q(columns[col][row - 1]);
}

}  // namespace

class SummaryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

  void beforeAnyKopStopsAtRow1Column5() {
    ProgramFolder folder;
    WriteSection(folder, "Sec", kSec);
    WriteSection(folder, "God", kGod);
    ErrorRecorder errors;
    TForm11 form;
    form.Show();
    QCOMPARE(errors.Messages(), QStringList{"'' is not a valid floating point value."});
    QVERIFY(form.isVisible());
    const auto* grid = form.StringGrid1;
    QCOMPARE(grid->ColCount(), 7);
    QCOMPARE(grid->RowCount(), 9);
    for (int c = 0; c < 7; ++c) {
      QCOMPARE(grid->ColWidth(c), 100);
      QCOMPARE(grid->Cell(c, 0), Q(kHeaders[c]));
    }
    for (int c = 0; c < 5; ++c) QCOMPARE(grid->Cell(c, 1), Full(c, 1));
    QCOMPARE(grid->Cell(5, 1), QString());
    QCOMPARE(grid->Cell(6, 1), QString());
    for (int r = 2; r <= 8; ++r)
      for (int c = 0; c < 7; ++c) QCOMPARE(grid->Cell(c, r), QString());
    QCOMPARE(Boxes(form), QStringList({"", "", "", ""}));
  }

  void fullTableWithTheFourTotals() {
    ProgramFolder folder;
    WriteAll(folder);
    ErrorRecorder errors;
    TForm11 form;
    form.Show();
    QCOMPARE(errors.Messages(), QStringList{});
    for (int r = 1; r <= 8; ++r)
      for (int c = 0; c < 7; ++c) QCOMPARE(form.StringGrid1->Cell(c, r), Full(c, r));
    QCOMPARE(Boxes(form), QStringList({kTotals[0], kTotals[1], kTotals[2], kTotals[3]}));
  }

  void storedTextsAreShownUnchanged() {
    ProgramFolder folder;
    WriteAll(folder);
    folder.Write("Sec", "2", " 0,0790 ");  // blanks around a value are not part of it
    folder.Write("risk", "8", "1,5E-3");
    ErrorRecorder errors;
    TForm11 form;
    form.Show();
    QCOMPARE(errors.Messages(), QStringList{});
    QCOMPARE(form.StringGrid1->Cell(3, 2), Q("0,0790"));
    QCOMPARE(form.StringGrid1->Cell(6, 8), Q("1,5E-3"));
    QCOMPARE(form.Edit1->text(), Q("1,158"));
    QCOMPARE(form.Edit4->text(), Q("0,4685"));
  }

  // A later showing that stops keeps what the earlier one put in the later
  // cells and in the boxes.
  void showingThatStopsKeepsLaterCellsAndTheBoxes() {
    ProgramFolder folder;
    WriteAll(folder);
    ErrorRecorder errors;
    TForm11 form;
    form.Show();
    form.close();
    folder.Write("Sec", "1", "0,4");
    folder.Write("risk", "1", "0,5");
    folder.Write("kop", "3", "7.6");
    folder.Write("risk", "3", "0,25");
    folder.Write("Sec", "4", "0,9");
    form.Show();
    QCOMPARE(errors.Messages(), QStringList{"'7.6' is not a valid floating point value."});
    const auto* grid = form.StringGrid1;
    QCOMPARE(grid->Cell(3, 1), Q("0,4"));
    QCOMPARE(grid->Cell(6, 1), Q("0,5"));
    QCOMPARE(grid->Cell(4, 3), Full(4, 3));
    QCOMPARE(grid->Cell(5, 3), Q("7.6"));
    QCOMPARE(grid->Cell(6, 3), Q("0"));
    QCOMPARE(grid->Cell(3, 4), Q("0,005"));
    QCOMPARE(Boxes(form), QStringList({kTotals[0], kTotals[1], kTotals[2], kTotals[3]}));
  }

  void changedStoreChangesTheNextShowing() {
    ProgramFolder folder;
    WriteAll(folder);
    ErrorRecorder errors;
    TForm11 form;
    form.Show();
    form.Button1->click();
    QVERIFY(!form.isVisible());
    folder.Write("risk", "3", "0,1");
    form.Show();
    QCOMPARE(errors.Messages(), QStringList{});
    QCOMPARE(form.StringGrid1->Cell(6, 3), Q("0,1"));
    QCOMPARE(Boxes(form), QStringList({kTotals[0], kTotals[1], kTotals[2], "0,567"}));
  }
};

QTEST_MAIN(SummaryWindowTest)
#include "summary_window_test.moc"
