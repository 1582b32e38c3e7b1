/*
 * Drives the summary window with a real store in a temporary program folder. Showing the form
 * fills its grid from the store row by row and then sets the four total boxes; Button2 asks for a
 * path and writes a PDF or CSV report. The tests replace the save dialog with a scripted answer
 * and record error messages instead of facing a box. Entries have to be written before the showing
 * or the report that is to see them. Checks of a PDF's text need poppler and therefore come last
 * in their tests.
 */
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QtTest>

#include <memory>
#include <string>

#include "platform/save_file.h"
#include "summary/report_file.h"
#include "summary/summary_window.h"
#include "support/poppler.h"
#include "support/qt_files.h"
#include "support/qtest_extra.h"
#include "support/shipped_reference.h"
#include "support/window_test_support.h"

using mirtal::test::ErrorRecorder;
using mirtal::test::FileBytes;
using mirtal::test::PdfPages;
using mirtal::test::ProgramFolder;
using mirtal::test::Q;

namespace {

// The leading blanks belong to the captions: the grid shows them and the clipboard gets them,
// while the CSV report drops them.
const char* const kHeaders[] = {"       Названия ЗВ", "     ПДК",         "Класс вещества",
                                "Выбросы ЗВ (сек)",   "Выбросы ЗВ (год)", "       КОП",
                                "       Риск"};
using mirtal::test::kShippedClasses;
using mirtal::test::kShippedNames;
using mirtal::test::kShippedPdk;
// The same figures as in the report tests, with pollutant 1 at index 0.
const char* const kSec[] = {"0,342", "0,079", "0,021", "0,005", "0,118", "0,03", "0,002", "0,561"};
const char* const kGod[] = {"1,234", "12,5", "0,456", "0,021", "3,7", "0,85", "0", "2,345"};
const char* const kKop[] = {"8,2267", "3,6125", "7,6", "0,525", "37", "8,5", "0", "1,495"};
const char* const kRisk[] = {"0,092", "0,375", "0", "0", "0", "0", "0", "0"};
// The plain sums of the columns above.
const char* const kTotals[] = {"1,158", "21,106", "66,9592", "0,467"};

// What the save dialog was asked and what it answers.
struct Dialog {
  // The path the user picks; empty stands for a cancelled dialog.
  QString answer;
  // Left empty, the filter passed in by the window stays as it was.
  QString filter;
  // One entry for each time the dialog opens, in order, so a test can tell the first suggestion
  // from a later one.
  QStringList suggested;
  QStringList filters;
};

// The chooser keeps a reference to the caller's Dialog, so a test may change the answer between
// two clicks. The Dialog has to live as long as reports are asked for; cleanup() removes the
// chooser afterwards.
void UseDialog(Dialog& dialog) {
  mirtal::SetSavePathChooser(
      [&dialog](QWidget*, const QString& suggested, const QString& filters, QString* chosenFilter) {
        dialog.suggested << suggested;
        dialog.filters << filters;
        if (!dialog.filter.isEmpty()) *chosenFilter = dialog.filter;
        return dialog.answer;
      });
}

// The lines of a page with every run of blanks made one blank.
QStringList Lines(const QString& page) {
  // Text taken from a PDF is spaced by its layout, so only single blanks can be compared. Empty
  // cells vanish this way: a totals row with two blank cells reads "Итого: 1,158 21,106 66,9592
  // 0,467".
  QStringList lines;
  for (const QString& line : page.split(u'\n')) lines << line.simplified();
  return lines;
}

// In column order: the totals of Sec, God, kop and risk.
QStringList Boxes(const TForm11& form) {
  return {form.Edit1->text(), form.Edit2->text(), form.Edit3->text(), form.Edit4->text()};
}

// The expected text of a data cell of the full table.
QString Full(int col, int row) {
  // Columns count from 0 and rows from 1, as in the grid, whose row 0 is the header. Full(4, 3) is
  // kGod[2], "0,456".
  const char* const* columns[] = {kShippedNames, kShippedPdk, kShippedClasses, kSec, kGod,
                                  kKop,          kRisk};
  return Q(columns[col][row - 1]);
}

}  // namespace

// Each test has a program folder with the shipped store, the error box recorder and
// a window not yet shown.
class SummaryWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgramFolder> folder_;
  // Qt Test runs all test functions on one object, so these are made anew in init() and released
  // in cleanup(), for each data row too.
  std::unique_ptr<ErrorRecorder> errors_;
  std::unique_ptr<TForm11> form_;

  // The array has to hold eight texts, since its length is lost in the pointer. Text i - 1 goes
  // under key i.
  void WriteSection(const char* section, const char* const* texts) {
    for (int i = 1; i <= 8; ++i) folder_->Write(section, std::to_string(i), texts[i - 1]);
  }
  // Every result section the summary shows, as above.
  void WriteAll() {
    // The names, PDK and classes come from the shipped store. The kon section is left out, so a
    // test that needs concentrations writes them itself.
    WriteSection("Sec", kSec);
    WriteSection("God", kGod);
    WriteSection("kop", kKop);
    WriteSection("risk", kRisk);
  }
  QString Dir() const { return QString::fromStdString(folder_->Path().string()); }

 private slots:
  void init() {
    // The pattern matches any text, so any Qt warning fails the test. It is set before the window
    // is made in order to cover its construction as well.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    folder_ = std::make_unique<ProgramFolder>();
    errors_ = std::make_unique<ErrorRecorder>();
    form_ = std::make_unique<TForm11>();
  }
  void cleanup() {
    // Qt Test calls cleanup() after a failed check too. The chooser still refers to a Dialog that
    // ended with the test function, so it must not reach the next test.
    mirtal::SetSavePathChooser({});
    // The window goes first, while the error recorder and the program folder it works with are
    // still there.
    form_.reset();
    errors_.reset();
    folder_.reset();
  }

  // The grid is filled row by row from the left and each result is parsed on the way. With kop
  // absent, the first text that is no number is the empty one at row 1, column 5, and the filling
  // stops there.
  void beforeAnyKopStopsAtRow1Column5() {
    WriteSection("Sec", kSec);
    WriteSection("God", kGod);
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{"'' is not a valid floating point value."});
    // The error ends only the filling; the window still opens.
    QVERIFY(form_->isVisible());
    const auto* grid = form_->StringGrid1;
    QCOMPARE(grid->ColCount(), 7);
    QCOMPARE(grid->RowCount(), 9);
    for (int c = 0; c < 7; ++c) {
      QCOMPARE(grid->ColWidth(c), 100);
      QCOMPARE(grid->Cell(c, 0), Q(kHeaders[c]));
    }
    for (int c = 0; c < 5; ++c) QCOMPARE(grid->Cell(c, 1), Full(c, 1));
    QCOMPARE(grid->Cell(5, 1), QString());
    QCOMPARE(grid->Cell(6, 1), QString());
    // The names and PDK of these rows are in the store, so their empty cells show that the filling
    // goes by rows and not by columns.
    for (int r = 2; r <= 8; ++r)
      for (int c = 0; c < 7; ++c) QCOMPARE(grid->Cell(c, r), QString());
    // Sec and God are complete, yet their boxes stay empty: no box is set until the whole table
    // has been read.
    QCOMPARE(Boxes(*form_), QStringList({"", "", "", ""}));
  }

  void fullTableWithTheFourTotals() {
    WriteAll();
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{});
    for (int r = 1; r <= 8; ++r)
      for (int c = 0; c < 7; ++c) QCOMPARE(form_->StringGrid1->Cell(c, r), Full(c, r));
    QCOMPARE(Boxes(*form_), QStringList({kTotals[0], kTotals[1], kTotals[2], kTotals[3]}));
  }

  // The four totals read from their first digit, also when a showing sets them again.
  void totalsReadFromTheirStart() {
    WriteAll();
    // Makes the risk total 0,5003333333333333, a text long enough for its start to scroll out of
    // view.
    folder_->Write("risk", "8", "0,0333333333333333");
    form_->Show();
    form_->close();
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{});
    // Guards the test itself: with a short text the next check would pass whatever the box did.
    QVERIFY(form_->Edit4->fontMetrics().horizontalAdvance(form_->Edit4->text()) > 90);
    QCOMPARE(mirtal::test::EditsNotAtTheirStart(form_.get()), QStringList{});
  }

  void storedTextsAreShownUnchanged() {
    WriteAll();
    // The blanks go but the last zero stays, so the cell shows "0,0790" and not a number formatted
    // again. The value is the same, and the Sec total remains 1,158.
    folder_->Write("Sec", "2", " 0,0790 ");  // blanks around a value are not part of it
    folder_->Write("risk", "8", "1,5E-3");
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{});
    QCOMPARE(form_->StringGrid1->Cell(3, 2), Q("0,0790"));
    QCOMPARE(form_->StringGrid1->Cell(6, 8), Q("1,5E-3"));
    QCOMPARE(form_->Edit1->text(), Q("1,158"));
    // 0,467 + 0,0015, so a figure with an exponent is added like the others.
    QCOMPARE(form_->Edit4->text(), Q("0,4685"));
  }

  // A later showing that stops keeps what the earlier one put in the later
  // cells and in the boxes.
  void showingThatStopsKeepsLaterCellsAndTheBoxes() {
    WriteAll();
    form_->Show();
    form_->close();
    // The changes lie on both sides of the bad entry at row 3, column 5: two in row 1, which is
    // read again, and two after the stop, which are not.
    folder_->Write("Sec", "1", "0,4");
    folder_->Write("risk", "1", "0,5");
    folder_->Write("kop", "3", "7.6");
    folder_->Write("risk", "3", "0,25");
    folder_->Write("Sec", "4", "0,9");
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{"'7.6' is not a valid floating point value."});
    const auto* grid = form_->StringGrid1;
    QCOMPARE(grid->Cell(3, 1), Q("0,4"));
    QCOMPARE(grid->Cell(6, 1), Q("0,5"));
    QCOMPARE(grid->Cell(4, 3), Full(4, 3));
    // The text is put in its cell before it is parsed, so the entry that stopped the filling can
    // be seen in the grid.
    QCOMPARE(grid->Cell(5, 3), Q("7.6"));
    // Still the earlier 0 and, below, 0,005, although the store now holds 0,25 and 0,9.
    QCOMPARE(grid->Cell(6, 3), Q("0"));
    QCOMPARE(grid->Cell(3, 4), Q("0,005"));
    // The boxes still fit the earlier figures, not the new 0,4 and 0,5 in row 1.
    QCOMPARE(Boxes(*form_), QStringList({kTotals[0], kTotals[1], kTotals[2], kTotals[3]}));
  }

  void changedStoreChangesTheNextShowing() {
    WriteAll();
    form_->Show();
    // Button1 closes the window without destroying it, so the same form is shown again and has to
    // read the store anew.
    form_->Button1->click();
    QVERIFY(!form_->isVisible());
    folder_->Write("risk", "3", "0,1");
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{});
    QCOMPARE(form_->StringGrid1->Cell(6, 3), Q("0,1"));
    // Pollutant 3 had a risk of 0, so the total grows from 0,467 to 0,567.
    QCOMPARE(Boxes(*form_), QStringList({kTotals[0], kTotals[1], kTotals[2], "0,567"}));
  }

  void reportButtonStandsLeftOfExitInItsStyle() {
    QCOMPARE(form_->Button2->text(), Q("Отчёт…"));
    // Button2 ends at 445 + 131 = 576, which leaves a gap of 16 before Button1 at 592.
    QCOMPARE(form_->Button2->geometry(), QRect(445, 344, 131, 25));
    QCOMPARE(form_->Button1->geometry(), QRect(592, 344, 131, 25));
    QCOMPARE(form_->Button2->font(), form_->Button1->font());
    QVERIFY(form_->Button2->font().bold());
    // The caption has to fit the fixed width, or it would be cut off.
    QVERIFY(form_->Button2->sizeHint().width() <= 131);
    QCOMPARE(form_->Button2->parentWidget(), static_cast<QWidget*>(form_.get()));
  }

  void ctrlCCopiesTheSummaryGrid() {
    WriteAll();
    form_->Show();
    // Emptied first, so that text left by something else cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    // Nothing is selected beforehand: the shortcut copies the whole grid with its header row, a
    // tab between cells and a line end after each row, the last included.
    QTest::keyClick(form_->StringGrid1, Qt::Key_C, Qt::ControlModifier);
    const QString expected =
        Q("       Названия ЗВ\t     ПДК\tКласс вещества\tВыбросы ЗВ (сек)\tВыбросы ЗВ (год)\t"
          "       КОП\t       Риск\n"
          "пыль гипсовая\t0,15\t3\t0,342\t1,234\t8,2267\t0,092\n"
          "оксид углерода\t3\t4\t0,079\t12,5\t3,6125\t0,375\n"
          "оксид азота\t0,06\t3\t0,021\t0,456\t7,6\t0\n"
          "пыль металлическая\t0,04\t3\t0,005\t0,021\t0,525\t0\n"
          "пыль древесная\t0,1\t3\t0,118\t3,7\t37\t0\n"
          "пыль цемента\t0,1\t3\t0,03\t0,85\t8,5\t0\n"
          "абразивно-металлическая пыль\t0,04\t3\t0,002\t0\t0\t0\n"
          "углеводороды\t1,5\t4\t0,561\t2,345\t1,495\t0\n");
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(errors_->Messages(), QStringList{});
  }

  void dialogOffersPdfAndCsvUnderADatedName() {
    WriteAll();
    Dialog dialog;
    UseDialog(dialog);
    const QDir dir(QString::fromStdString(folder_->Path().string()));
    // Hidden and system entries are listed too, so a stray temporary file would show up in the
    // comparison after the cancelled dialog.
    const QStringList files = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    form_->Show();
    form_->Button2->click();
    QCOMPARE(dialog.filters, QStringList{Q("Отчёт PDF (*.pdf);;Таблица CSV (*.csv)")});
    const QString name =
        Q("Итоговая таблица ") + QDate::currentDate().toString(u"yyyy-MM-dd") + ".pdf";
    // value(0) gives an empty text if the dialog never opened, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(QFileInfo(dialog.suggested.value(0)).fileName(), name);
    // Cancelled: nothing is written and nothing is reported.
    QCOMPARE(errors_->Messages(), QStringList{});
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System), files);

    // The next report is suggested in the folder of the last one.
    const QString reports = QDir(Dir()).filePath(QStringLiteral("reports"));
    QVERIFY(QDir().mkpath(reports));
    // The chooser sees this change through its reference. The next click writes a.csv there, and
    // the one after it only has to show which folder is suggested.
    dialog.answer = reports + "/a.csv";
    form_->Button2->click();
    form_->Button2->click();
    // Index 2 is the third opening, after the cancelled one and the one that wrote the first
    // report.
    QCOMPARE(QFileInfo(dialog.suggested.value(2)).absolutePath(), reports);
    QCOMPARE(errors_->Messages(), QStringList{});
  }

  // A name with ".pdf" or ".csv" keeps its type; any other takes the filter's.
  void suffixOrFilterDecidesTheType_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    // The first bytes tell what was really written, whatever the name says: a UTF-8 byte order
    // mark for CSV, "%PDF-" for PDF.
    QTest::addColumn<QByteArray>("start");
    const QString pdf = mirtal::PdfReportFilter();
    const QString csv = mirtal::CsvReportFilter();
    QTest::newRow("csv filter, no suffix")
        << Q("отчёт") << csv << Q("отчёт.csv") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("pdf filter, no suffix")
        << Q("отчёт") << pdf << Q("отчёт.pdf") << QByteArray("%PDF-");
    // The suffix is recognised in capitals and beats the filter, and the name is kept as typed.
    QTest::newRow("csv suffix, pdf filter")
        << Q("t.CSV") << pdf << Q("t.CSV") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("pdf suffix, csv filter")
        << Q("t.pdf") << csv << Q("t.pdf") << QByteArray("%PDF-");
    // A foreign suffix is not replaced: the filter's is added after it, giving "t.txt.csv".
    QTest::newRow("other suffix") << Q("t.txt") << csv << Q("t.txt.csv")
                                  << QByteArray("\xEF\xBB\xBF");
  }
  void suffixOrFilterDecidesTheType() {
    QFETCH(QString, answer);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    WriteAll();
    const QString dir = Dir();
    Dialog dialog{dir + "/" + answer, filter, {}, {}};
    UseDialog(dialog);
    form_->Show();
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    QVERIFY(FileBytes(dir + "/" + written).startsWith(start));
  }

  void csvReportOfTheTable() {
    WriteAll();
    // The semicolon in the name forces quotes around this one field in the report.
    folder_->Write("Naz", "2", "оксид; углерода");
    // Taken before the showing, so the comparison at the end covers both the showing and the
    // report: neither may change the store.
    const std::string before = folder_->StoreBytes();
    const QString dir = Dir();
    Dialog dialog{dir + "/итог.csv", {}, {}, {}};
    UseDialog(dialog);
    form_->Show();
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    const QByteArray csv = FileBytes(dir + "/итог.csv");
    QVERIFY(
        csv.startsWith("\xEF\xBB\xBF"
                       "Названия ЗВ;ПДК;Класс вещества;Выбросы ЗВ (сек);"
                       "Выбросы ЗВ (год);КОП;Риск\r\n"));
    QVERIFY(csv.contains("\r\n\"оксид; углерода\";3;4;0,079;12,5;3,6125;0,375\r\n"));
    QVERIFY(csv.endsWith("\r\nИтого:;;;1,158;21,106;66,9592;0,467\r\n"));
    QCOMPARE(folder_->StoreBytes(), before);
  }

  void pdfReportOfAFullStore() {
    WriteAll();
    folder_->Write("kon", "2", "0,785");
    // With only 2 and 8 stored, the report lists these two concentrations and has to name 1, 3, 4,
    // 5, 6 and 7 as missing.
    folder_->Write("kon", "8", "0,25");
    const std::string before = folder_->StoreBytes();
    const QString dir = Dir();
    QStringList files = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    Dialog dialog{dir + "/итог.pdf", {}, {}, {}};
    UseDialog(dialog);
    form_->Show();
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    QCOMPARE(folder_->StoreBytes(), before);

    // The checks above need no PDF reader and run on every machine; those below are skipped where
    // poppler is absent.
    QSKIP_WITHOUT_POPPLER();
    const QStringList pages = PdfPages(dir + "/итог.pdf");
    QCOMPARE(pages.size(), 1);
    const QStringList lines = Lines(pages[0]);
    QCOMPARE(lines.value(0), Q("Итоговая таблица"));
    QVERIFY(QRegularExpression(QStringLiteral("^Дата и время составления: \\d\\d\\.\\d\\d\\.\\d{4} "
                                              "\\d\\d:\\d\\d$"))
                .match(lines.value(1))
                .hasMatch());
    for (int r = 1; r <= 8; ++r) {
      QStringList row;
      for (int c = 0; c < 7; ++c) row << Full(c, r);
      // A row is compared as one line with single blanks, the form Lines() gives, for example
      // "оксид азота 0,06 3 0,021 0,456 7,6 0".
      QVERIFY2(lines.contains(row.join(u' ')), qPrintable(row.join(u' ')));
    }
    QVERIFY(lines.contains(Q("Итого: 1,158 21,106 66,9592 0,467")));
    QVERIFY(lines.contains(Q("Источник относится к 4 классу опасности")));
    QVERIFY(lines.contains(Q("2 оксид углерода 0,785")));
    QVERIFY(lines.contains(Q("8 углеводороды 0,25")));
    QVERIFY(lines.contains(Q("mirtal — Расчет выбросов строительной площадки Страница 1 из 1")));
    // The note may wrap, so it is sought in the whole page with line ends turned into blanks and
    // not in single lines.
    QVERIFY(
        pages[0].simplified().contains(Q("Недостающие данные – Концентрации (раздел kon) не "
                                         "сохранены для веществ 1, 3, 4, 5, 6, 7.")));
    // The report went through a temporary file that is gone.
    files << Q("итог.pdf");
    // The listing comes back in name order, so the added name has to be moved to its place before
    // comparing.
    files.sort();
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), files);
  }

  // Long names spread the table over pages; each page repeats the header row and
  // carries its footer.
  void longReportHasAFooterOnEveryPage() {
    WriteAll();
    // 80 repeats of five characters make a name of about 400, which wraps over many lines in its
    // column and makes every row tall.
    for (int i = 1; i <= 8; ++i)
      folder_->Write("Naz", std::to_string(i), QString(Q("пыль ")).repeated(80).toStdString());
    const QString dir = Dir();
    Dialog dialog{dir + "/long.pdf", {}, {}, {}};
    UseDialog(dialog);
    form_->Show();
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    QSKIP_WITHOUT_POPPLER();
    const QStringList pages = PdfPages(dir + "/long.pdf");
    // Also makes sure that pages[1] below exists.
    QVERIFY(pages.size() >= 2);
    for (int p = 0; p < pages.size(); ++p) {
      // The page count has to be right on the first page too, so it must be known before any
      // footer is drawn.
      const QString footer = Q("mirtal — Расчет выбросов строительной площадки Страница %1 из %2")
                                 .arg(p + 1)
                                 .arg(pages.size());
      QVERIFY2(Lines(pages[p]).contains(footer), qPrintable(footer));
    }
    QVERIFY(pages[1].contains(Q("Названия ЗВ")));
    QVERIFY(pages.back().contains(Q("Итого:")));
  }

  void storeWithoutResultsGivesAReportThatNamesThem() {
    // God is absent, so the grid stops in row 1 and the boxes stay empty. The report still gives
    // the Sec total of 1,158, because it is made from the store and not from what the window
    // shows.
    WriteSection("Sec", kSec);
    const QString dir = Dir();
    Dialog dialog{dir + "/part.pdf", {}, {}, {}};
    UseDialog(dialog);
    form_->Show();
    // Drops the message of the stopped showing, so the next check sees only errors of the report.
    errors_->Clear();
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    QSKIP_WITHOUT_POPPLER();
    const QStringList pages = PdfPages(dir + "/part.pdf");
    QCOMPARE(pages.size(), 1);
    const QString text = pages[0].simplified();
    for (const char* note :
         {"Столбец «Выбросы ЗВ (год)» (раздел God): нет данных; итог не подсчитан.",
          "Столбец «КОП» (раздел kop): нет данных; итог не подсчитан.",
          "Столбец «Риск» (раздел risk): нет данных; итог не подсчитан.",
          "Класс опасности не указан: в разделе kop нет всех восьми значений КОП.",
          "Концентрации (раздел kon) не сохранены ни для одного вещества."})
      QVERIFY2(text.contains(Q(note)), note);
    // Sec alone has a total; the cells of the other three are empty and leave no trace in the
    // line.
    QVERIFY(Lines(pages[0]).contains(Q("Итого: 1,158")));
    QVERIFY(!text.contains(Q("Источник относится")));
  }

  // The error box shows the path; no part of a report is left behind.
  void refusedWriteShowsThePath_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("format");
    QTest::newRow("missing folder, pdf") << Q("нет/отчёт.pdf") << Q("pdf");
    QTest::newRow("missing folder, csv") << Q("нет/отчёт.csv") << Q("csv");
    // Here the parent folder exists and can be written to, so the failure comes only from a folder
    // standing where the file should go.
    QTest::newRow("path is a folder, pdf") << Q("папка.pdf") << Q("pdf");
    QTest::newRow("path is a folder, csv") << Q("папка.csv") << Q("csv");
  }
  void refusedWriteShowsThePath() {
    QFETCH(QString, target);
    WriteAll();
    const QString dir = Dir();
    // Both folders are made for every row, which lets all rows share the same checks at the end.
    QVERIFY(QDir(dir).mkdir(Q("папка.pdf")));
    QVERIFY(QDir(dir).mkdir(Q("папка.csv")));
    // Taken after the folders are made, so the later comparison finds only what the refused report
    // left.
    const QStringList before = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    Dialog dialog{dir + "/" + target, {}, {}, {}};
    UseDialog(dialog);
    form_->Show();
    form_->Button2->click();
    // The path as the system writes it (backslashes on Windows).
    QCOMPARE(errors_->Messages(), QStringList{Q("Unable to write to ") +
                                              QDir::toNativeSeparators(dir + "/" + target) + "."});
    QVERIFY(form_->isVisible());
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    // The listing above does not look inside folders, so a file left in either of them is checked
    // for here.
    QVERIFY(QDir(dir + Q("/папка.pdf")).isEmpty());
    QVERIFY(QDir(dir + Q("/папка.csv")).isEmpty());
  }
};

// Supplies main() with the application object that widgets need. The include below is required
// because a class with Q_OBJECT is defined in a .cpp file, and its generated code has to be
// compiled along with it.
QTEST_MAIN(SummaryWindowTest)
#include "summary_window_test.moc"
