/*
 * Drives the hazard window as a user would and compares what it shows with what it stores. A test
 * writes entries to the program folder, calls Show(), which loads them into StringGrid1, and
 * clicks Button2, which calculates; the outcome is then read from the grid, Label1, the recorded
 * error boxes and the store. Entries therefore have to be written before the showing that should
 * pick them up. Several tests pin down what is left standing when a step fails or when the window
 * is shown again.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hazard/hazard_window.h"
#include "support/qtest_extra.h"
#include "support/shipped_reference.h"
#include "support/window_test_support.h"

using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;
using mirtal::test::Q;

namespace {

// Entries 1 to 8 of section God; pollutant i sits at index i - 1, as in the other tables here.
const std::vector<std::string> kEmissions = {"1,234", "12,5", "0,456",    "0,021",
                                             "3,7",   "0,85", "0,000001", "2,345"};
using mirtal::test::kShippedExponents;
using mirtal::test::kShippedNames;
using mirtal::test::kShippedPdk;
// The emissions through RoundScaled(10000): 0,000001 shows as 0.
const char* const kShownEmissions[] = {"1,234", "12,5", "0,456", "0,021",
                                       "3,7",   "0,85", "0",     "2,345"};
// (M / ПДК)^a worked out to 60 digits and rounded to 1/10000; 0,000025 shows as 0.
const char* const kKop[] = {"8,2267", "3,6125", "7,6", "0,525", "37", "8,5", "0", "1,495"};
// Rounded from the full sum 21.106001.
const char* const kEmissionTotal = "21,106";
// Rounded from the sum of the unrounded КОП values, not added up from the shown ones.
const char* const kKopTotal = "66,9592";
// The total of 66,9592 lies far below 1000, the lower bound of class 3.
const char* const kClass4 = "Источник относится к  4  классу опасности";

}  // namespace

// Each test has a program folder with the shipped store, the error box recorder and
// a window not yet shown.
class HazardWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<ErrorRecorder> errors_;
  // Built last in init() and destroyed first in cleanup(), so the folder and the recorder outlive
  // it.
  std::unique_ptr<TForm6> form_;

  void WriteEmissions() {
    for (int i = 1; i <= 8; ++i) folder_->Write("God", std::to_string(i), kEmissions[i - 1]);
  }
  // The emissions above stored, and the window shown.
  void ShowWithEmissions() {
    WriteEmissions();
    form_->Show();
  }

 private slots:
  // Qt Test calls init() before and cleanup() after each test function, and again for each data
  // row, so no row sees the store or grid of another.
  void init() {
    // The pattern matches whatever the text, so a Qt warning fails the test. It is set before the
    // form is built, so that warnings from its construction count too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    folder_ = std::make_unique<ProgramFolder>();
    errors_ = std::make_unique<ErrorRecorder>();
    form_ = std::make_unique<TForm6>();
  }
  void cleanup() {
    // The reverse of the order in init(): the window goes while its folder and the error recorder
    // still exist.
    form_.reset();
    errors_.reset();
    folder_.reset();
  }

  // No emissions are stored here, so the ПДК of pollutant 1 converts and its emission, read as an
  // empty text, does not.
  void showWithoutEmissionsStopsAtPollutant1() {
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{"'' is not a valid floating point value."});
    // The error does not keep the window from opening.
    QVERIFY(form_->isVisible());
    const auto* grid = form_->StringGrid1;
    // Four columns, because the КОП column is added only by the first calculation. The ten rows
    // are the heading, eight pollutants and the total.
    QCOMPARE(grid->ColCount(), 4);
    QCOMPARE(grid->RowCount(), 10);
    QCOMPARE(grid->ColWidth(0), 160);
    for (int c = 1; c < 4; ++c) QCOMPARE(grid->ColWidth(c), 80);
    // Cell takes the column first and then the row. The leading blanks belong to the headings.
    QCOMPARE(grid->Cell(0, 0), Q("       Названия ЗВ"));
    QCOMPARE(grid->Cell(1, 0), Q("     ПДК"));
    QCOMPARE(grid->Cell(2, 0), Q(" Выбросы ЗВ"));
    QCOMPARE(grid->Cell(3, 0), Q(" коэф-т  а"));
    QCOMPARE(grid->Cell(0, 9), Q("                       Итого:"));
    // Row 1 stays blank as a whole, even its name, since the fault came before the row was
    // complete.
    for (int r = 1; r <= 8; ++r)
      for (int c = 0; c < 4; ++c) QCOMPARE(grid->Cell(c, r), QString());
    QCOMPARE(form_->Label1->text(), QString());
  }

  // The rows spoil one entry in each of the three sections read, at the first, a middle and the
  // last pollutant.
  void showStopsAtTheFirstBadEntry_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("pollutant");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty PDK 1") << "PDK" << 1 << ""
                                 << "'' is not a valid floating point value.";
    QTest::newRow("God 3 not a number") << "God" << 3 << "x"
                                        << "'x' is not a valid floating point value.";
    // Numbers use a decimal comma, so 0.9 is refused where 0,9 is accepted.
    QTest::newRow("a 8 with a point") << "a" << 8 << "0.9"
                                      << "'0.9' is not a valid floating point value.";
  }

  void showStopsAtTheFirstBadEntry() {
    QFETCH(QString, section);
    QFETCH(int, pollutant);
    QFETCH(QString, text);
    QFETCH(QString, message);
    WriteEmissions();
    // Has to follow WriteEmissions(), which would otherwise put 0,456 back over the bad entry of
    // God 3.
    folder_->Write(section.toStdString(), std::to_string(pollutant), text.toStdString());
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{message});
    // For pollutant 1 this loop does not run; for pollutant 8 it checks the seven rows filled
    // before the fault.
    for (int r = 1; r < pollutant; ++r) {
      QCOMPARE(form_->StringGrid1->Cell(0, r), Q(kShippedNames[r - 1]));
      QCOMPARE(form_->StringGrid1->Cell(2, r), Q(kShownEmissions[r - 1]));
    }
    // The row of the bad entry is blank too, although its ПДК may have converted.
    for (int r = pollutant; r <= 8; ++r)
      for (int c = 0; c < 4; ++c) QCOMPARE(form_->StringGrid1->Cell(c, r), QString());
  }

  void calculationFillsTheGridAndWritesKop() {
    ShowWithEmissions();
    QCOMPARE(errors_->Messages(), QStringList{});
    const auto* grid = form_->StringGrid1;
    for (int r = 1; r <= 8; ++r) {
      QCOMPARE(grid->Cell(0, r), Q(kShippedNames[r - 1]));
      QCOMPARE(grid->Cell(1, r), Q(kShippedPdk[r - 1]));
      QCOMPARE(grid->Cell(2, r), Q(kShownEmissions[r - 1]));
      QCOMPARE(grid->Cell(3, r), Q(kShippedExponents[r - 1]));
    }
    // Showing the window gives no total; that waits for Button2.
    QCOMPARE(grid->Cell(2, 9), QString());

    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    // The click adds the fifth column and its heading.
    QCOMPARE(grid->ColCount(), 5);
    QCOMPARE(grid->ColWidth(4), 80);
    QCOMPARE(grid->Cell(4, 0), Q("     КОП"));
    for (int r = 1; r <= 8; ++r) {
      QCOMPARE(grid->Cell(4, r), Q(kKop[r - 1]));
      // The store receives the same rounded text as the grid, not the full figure.
      QCOMPARE(folder_->Read("kop", std::to_string(r)), std::string(kKop[r - 1]));
    }
    QCOMPARE(grid->Cell(2, 9), Q(kEmissionTotal));
    QCOMPARE(grid->Cell(4, 9), Q(kKopTotal));
    // ПДК and the exponent are not summed, so their cells in the total row stay blank.
    QCOMPARE(grid->Cell(1, 9), QString());
    QCOMPARE(grid->Cell(3, 9), QString());
    QCOMPARE(form_->Label1->text(), Q(kClass4));
    // The label must have been resized to the new sentence, or its end would be cut off.
    QCOMPARE(form_->Label1->size(), form_->Label1->sizeHint());

    std::string section = "[kop]\r\n";
    for (int r = 1; r <= 8; ++r) section += std::to_string(r) + "=" + kKop[r - 1] + "\r\n";
    QVERIFY(folder_->StoreBytes().ends_with(section));
  }

  // The whole grid, numbers as shown, pastes cell by cell into a spreadsheet.
  void ctrlCCopiesTheWholeGrid() {
    ShowWithEmissions();
    form_->Button2->click();
    // Emptied first, so that text left over from elsewhere cannot satisfy the comparison.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(form_->StringGrid1, Qt::Key_C, Qt::ControlModifier);
    // Cells are parted by tabs, and each row ends in a line feed, the last one too. The blank
    // cells of the total row still count, hence the doubled tabs, which keep the figures under
    // their columns.
    const QString expected =
        Q("       Названия ЗВ\t     ПДК\t Выбросы ЗВ\t коэф-т  а\t     КОП\n"
          "пыль гипсовая\t0,15\t1,234\t1\t8,2267\n"
          "оксид углерода\t3\t12,5\t0,9\t3,6125\n"
          "оксид азота\t0,06\t0,456\t1\t7,6\n"
          "пыль металлическая\t0,04\t0,021\t1\t0,525\n"
          "пыль древесная\t0,1\t3,7\t1\t37\n"
          "пыль цемента\t0,1\t0,85\t1\t8,5\n"
          "абразивно-металлическая пыль\t0,04\t0\t1\t0\n"
          "углеводороды\t1,5\t2,345\t0,9\t1,495\n"
          "                       Итого:\t\t21,106\t\t66,9592\n");
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(errors_->Messages(), QStringList{});
  }

  void classFollowsTheUnroundedTotal_data() {
    QTest::addColumn<QString>("emission1");
    QTest::addColumn<QString>("kopTotal");
    QTest::addColumn<QString>("emissionTotal");
    QTest::addColumn<QString>("sentence");
    // 149,999994 / 0,15 = 999,99996, which shows as 1000 but stays below the bound, so the class
    // is 4 and not 3.
    QTest::newRow("999,99996 shown as 1000") << "149,999994"
                                             << "1000"
                                             << "150"
                                             << "Источник относится к  4  классу опасности";
    // 1500,075 / 0,15 = 10000,5, just past the bound of class 2.
    QTest::newRow("10000,5") << "1500,075"
                             << "10000,5"
                             << "1500,075"
                             << "Источник относится к  2  классу опасности";
    // 300000 / 0,15 = 2000000, beyond the bound of 1000000 for class 1.
    QTest::newRow("two million") << "300000"
                                 << "2000000"
                                 << "300000"
                                 << "Источник относится к  1  классу опасности";
  }

  // Pollutant 1 carries the total; the others add about 1E-7 between them.
  void classFollowsTheUnroundedTotal() {
    QFETCH(QString, emission1);
    QFETCH(QString, kopTotal);
    QFETCH(QString, emissionTotal);
    QFETCH(QString, sentence);
    folder_->Write("God", "1", emission1.toStdString());
    // Tiny but not zero: a zero emission would stop the calculation with a division by zero.
    for (int i = 2; i <= 8; ++i) folder_->Write("God", std::to_string(i), "0,000000001");
    form_->Show();
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    QCOMPARE(form_->StringGrid1->Cell(4, 1), kopTotal);
    for (int r = 2; r <= 8; ++r) QCOMPARE(form_->StringGrid1->Cell(4, r), Q("0"));
    QCOMPARE(form_->StringGrid1->Cell(4, 9), kopTotal);
    QCOMPARE(form_->StringGrid1->Cell(2, 9), emissionTotal);
    QCOMPARE(form_->Label1->text(), sentence);
  }

  // 1,2003675 / 0,15 is 8,00245 in decimals; its КОП lies just below the half.
  void kopOnAHalfOfTheLastDigit() {
    WriteEmissions();
    // Replaces the 1,234 written just before, so this line has to come second.
    folder_->Write("God", "1", "1,2003675");
    form_->Show();
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    QCOMPARE(form_->StringGrid1->Cell(2, 1), Q("1,2004"));
    QCOMPARE(form_->StringGrid1->Cell(4, 1), Q("8,0024"));
    QCOMPARE(folder_->Read("kop", "1"), std::string("8,0024"));
    // 21,106001 - 1,234 + 1,2003675 = 21,0723685, which rounds to 21,0724.
    QCOMPARE(form_->StringGrid1->Cell(2, 9), Q("21,0724"));
    QCOMPARE(form_->StringGrid1->Cell(4, 9), Q("66,735"));
  }

  void secondCalculationInTheSameShowingStillWrites() {
    ShowWithEmissions();
    form_->Button2->click();
    // Marks the stored entries, so that a second click which skipped the writing would be noticed.
    for (int r = 1; r <= 8; ++r) folder_->Write("kop", std::to_string(r), "stale");
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{});
    for (int r = 1; r <= 8; ++r) {
      QCOMPARE(folder_->Read("kop", std::to_string(r)), std::string(kKop[r - 1]));
      QCOMPARE(form_->StringGrid1->Cell(4, r), Q(kKop[r - 1]));
    }
    // The КОП column is already there and must not be added a second time.
    QCOMPARE(form_->StringGrid1->ColCount(), 5);
    // The totals start from zero with each click; carried over, the sum would have doubled to
    // about 133,92.
    QCOMPARE(form_->StringGrid1->Cell(4, 9), Q(kKopTotal));
    QCOMPARE(form_->Label1->text(), Q(kClass4));
  }

  void newShowingKeepsTheOldKopColumnAndSentence() {
    ShowWithEmissions();
    form_->Button2->click();
    form_->close();
    // Changed while the window is closed; the next Show() reads it.
    folder_->Write("God", "1", "2,468");
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{});
    QCOMPARE(form_->StringGrid1->ColCount(), 5);
    QCOMPARE(form_->StringGrid1->Cell(2, 1), Q("2,468"));
    // The result of the old emission 1,234. The new one would give 16,4533, but that takes another
    // click on Button2.
    QCOMPARE(form_->StringGrid1->Cell(4, 1), Q("8,2267"));
    // Also left from the earlier calculation; the emissions now in the grid would add up to 22,34.
    QCOMPARE(form_->StringGrid1->Cell(2, 9), Q(kEmissionTotal));
    QCOMPARE(form_->StringGrid1->Cell(4, 9), Q(kKopTotal));
    QCOMPARE(form_->Label1->text(), Q(kClass4));
    // Showing the window writes no results.
    QCOMPARE(folder_->Read("kop", "1"), std::string("8,2267"));
  }

  void arithmeticFaultStopsAtItsPollutant_data() {
    QTest::addColumn<QString>("emission");
    QTest::addColumn<QString>("pdk");
    QTest::addColumn<QString>("message");
    // Zeros are valid numbers, so these entries load without an error and fault only in the
    // calculation. The first faults in the logarithm of 0, the second in dividing by 0, and 0 / 0
    // is an invalid operation.
    QTest::newRow("no emission") << "0"
                                 << "0,06"
                                 << "Floating point division by zero.";
    QTest::newRow("no PDK") << "0,456"
                            << "0"
                            << "Floating point division by zero.";
    QTest::newRow("neither") << "0"
                             << "0"
                             << "Invalid floating point operation.";
  }

  // After a good calculation, a fault at pollutant 3 rewrites pollutants 1 and 2
  // only; the totals and the sentence stay those of the good one.
  void arithmeticFaultStopsAtItsPollutant() {
    QFETCH(QString, emission);
    QFETCH(QString, pdk);
    QFETCH(QString, message);
    ShowWithEmissions();
    form_->Button2->click();
    form_->close();
    // A new figure for pollutant 1 makes its rewriting visible: 2,468 / 0,15 = 16,4533 replaces
    // 8,2267.
    folder_->Write("God", "1", "2,468");
    folder_->Write("God", "3", emission.toStdString());
    folder_->Write("PDK", "3", pdk.toStdString());
    form_->Show();
    QCOMPARE(errors_->Messages(), QStringList{});
    form_->Button2->click();
    QCOMPARE(errors_->Messages(), QStringList{message});
    const auto* grid = form_->StringGrid1;
    QCOMPARE(folder_->Read("kop", "1"), std::string("16,4533"));
    QCOMPARE(grid->Cell(4, 1), Q("16,4533"));
    QCOMPARE(grid->Cell(4, 2), Q("3,6125"));
    // These entries and cells are left from the good calculation, pollutant 3 included.
    for (int r = 3; r <= 8; ++r) {
      QCOMPARE(folder_->Read("kop", std::to_string(r)), std::string(kKop[r - 1]));
      QCOMPARE(grid->Cell(4, r), Q(kKop[r - 1]));
    }
    QCOMPARE(grid->Cell(2, 9), Q(kEmissionTotal));
    QCOMPARE(grid->Cell(4, 9), Q(kKopTotal));
    QCOMPARE(form_->Label1->text(), Q(kClass4));
  }

  void refusedWriteStopsTheCalculation() {
    ShowWithEmissions();
    std::filesystem::remove(folder_->StorePath());
    // A folder in place of the store file cannot be opened for writing. The swap comes after the
    // showing, so the entries had been read from the intact store.
    std::filesystem::create_directory(folder_->StorePath());
    form_->Button2->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QString::fromStdString("Unable to write to " +
                                                folder_->StorePath().string() + ".")});
    // The column and its heading appear before the first result is written, so they remain after
    // the failure.
    QCOMPARE(form_->StringGrid1->ColCount(), 5);
    QCOMPARE(form_->StringGrid1->Cell(4, 0), Q("     КОП"));
    // Blank because the store is written before the cell is filled.
    QCOMPARE(form_->StringGrid1->Cell(4, 1), QString());
    QCOMPARE(form_->StringGrid1->Cell(4, 9), QString());
    QCOMPARE(form_->Label1->text(), QString());
  }

  void exitHidesTheWindow() {
    ShowWithEmissions();
    // Taken after the showing, so the comparison covers only what Button1 does.
    const std::string before = folder_->StoreBytes();
    form_->Button1->click();
    QVERIFY(!form_->isVisible());
    QCOMPARE(folder_->StoreBytes(), before);
  }
};

// The moc file has to be included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(HazardWindowTest)
#include "hazard_window_test.moc"
