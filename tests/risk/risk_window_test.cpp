/*
 * Drives the risk window Form8 and its diagram Form10 through their buttons and checks grid,
 * store, clipboard and drawing. Texts go into a temporary program folder; Form8 lists them when
 * shown, and Button1 reads them again, calculates, and fills the grid, the risk entries and
 * RiskValues. Button3 then shows Form10 modally with those values. Most expectations come from
 * parallel tables indexed by pollutant number. The forms are reached through global pointers, so
 * each test gets new ones and they are deleted before the folder they read from.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "qcustomplot.h"
#include "risk/risk_chart_window.h"
#include "risk/risk_window.h"
#include "support/shipped_reference.h"
#include "support/window_test_support.h"

namespace {

using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

// Holds the texts as they stand in the store, under the sections of the same names, with a decimal
// comma.
struct Pollutant {
  const char* kp;
  const char* pdk;
  const char* kon;
};

// One pollutant per class at the figures worked out by hand, then each class at 100 * ПДК.
const Pollutant kPlan[9] = {{},
                            {"1", "0,15", "0,15"},
                            {"2", "3", "1,5"},
                            {"3", "0,06", "0,06"},
                            {"4", "1,5", "3"},
                            {"1", "0,1", "10"},
                            {"2", "0,1", "10"},
                            {"3", "0,04", "4"},
                            {"4", "1,5", "150"}};
// The expected tables run parallel to kPlan: index i is pollutant i, and index 0 is a filler so
// that no offset is needed.
const char* const kPlanK[9] = {"", "7,5", "6", "4,5", "3", "7,5", "6", "4,5", "3"};
const char* const kPlanB[9] = {"", "2,4", "1,31", "1", "0,86", "2,4", "1,31", "1", "0,86"};
const char* const kPlanGrid[9] = {"", "0,0924", "0,3755", "0,9336", "0,9998", "1", "1", "1", "1"};
// Rounded to three places from the unrounded risk, not from the grid text: 0.37547 gives 0,375
// here and 0,3755 in the grid.
const char* const kPlanStore[9] = {"", "0,092", "0,375", "0,934", "1", "1", "1", "1", "1"};
// The unrounded risks of pollutants 1 to 4, worked out to 300 bits.
const double kPlanRisk[5] = {0, 0.09236490323937763, 0.3754735293760284, 0.9336070099779459,
                             0.9998180394943688};

// Entries in the store are keyed by the pollutant's number, counted from 1.
std::string Key(int i) { return std::to_string(i); }

}  // namespace

class RiskWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void risksStartAtZero();
  void showListsStoredTextsUnchanged();
  void calculationFillsGridStoreAndRiskValues();
  void failureStopsAtItsPollutant_data();
  void failureStopsAtItsPollutant();
  void calculationRereadsStoreAndShowKeepsResults();
  void diagramButtonShowsDiagramModally();
  void diagramShowsRiskValuesAtEachShowing();
  void diagramRelabelsLegendFromStore();
  void contextMenuCopiesTheWholeGrid();
  void legendSquaresAreFilledWithAThinBlackOutline();

 private:
  // Writes rows of kPlan into the store only; an open window learns of them when it next reads the
  // store.
  void WritePlan(int from = 1, int to = 8);
  // Checks one pollutant in all three places a calculation writes to: grid, store and RiskValues.
  void ExpectPlanRow(int i);

  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<ErrorRecorder> errors_;
};

// The pattern matches any text, so a single Qt warning fails the test. The folder and the error
// recorder come before the forms, so that both are in place when the forms start to work.
void RiskWindowTest::init() {
  QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
  folder_ = std::make_unique<ProgramFolder>();
  errors_ = std::make_unique<ErrorRecorder>();
  Form8 = new TForm8;
  Form10 = new TForm10;
}

// Takes things down in the reverse order of init. The pointers are global, so they are set to null
// to keep a deleted form from being reached.
void RiskWindowTest::cleanup() {
  delete Form10;
  delete Form8;
  Form10 = nullptr;
  Form8 = nullptr;
  errors_.reset();
  folder_.reset();
}

void RiskWindowTest::WritePlan(int from, int to) {
  for (int i = from; i <= to; ++i) {
    folder_->Write("kp", Key(i), kPlan[i].kp);
    folder_->Write("PDK", Key(i), kPlan[i].pdk);
    folder_->Write("kon", Key(i), kPlan[i].kon);
  }
}

// Grid cells are addressed column first, and row 0 holds the headings, so row i is pollutant i.
void RiskWindowTest::ExpectPlanRow(int i) {
  const mirtal::TStringGrid* g = Form8->StringGrid1;
  QCOMPARE(g->Cell(4, i), QString::fromUtf8(kPlanK[i]));
  QCOMPARE(g->Cell(5, i), QString::fromUtf8(kPlanB[i]));
  QCOMPARE(g->Cell(6, i), QString::fromUtf8(kPlanGrid[i]));
  QCOMPARE(folder_->Read("risk", Key(i)), std::string(kPlanStore[i]));
  if (i <= 4) {
    // QCOMPARE treats nearly equal doubles as equal, so the exact check uses == instead.
    QVERIFY(Form8->RiskValues[i] == kPlanRisk[i]);  // exact: unrounded to the last bit
  } else {
    QCOMPARE(Form8->RiskValues[i], 1.0);
  }
}

// Before any calculation the risks are 0, and a diagram handed nothing charts zeros.
void RiskWindowTest::risksStartAtZero() {
  for (int i = 1; i <= 8; ++i) QCOMPARE(Form8->RiskValues[i], 0.0);
  // SetRiskValues is not called first, so the chart has to draw the form's initial values.
  Form10->Show();
  QCOMPARE(Form10->Chartfx1->Values(0), QList<double>(8, 0.0));
}

void RiskWindowTest::showListsStoredTextsUnchanged() {
  // Each of these texts would change if it were parsed and formatted again; 3,000, for example,
  // would lose its zeros. Finding them unchanged shows that listing does no conversion.
  folder_->Write("PDK", "2", "3,000");
  folder_->Write("kp", "2", "+4");
  folder_->Write("kon", "2", "1,5E-2");
  folder_->Write("Naz", "6", "");
  Form8->Show();

  const mirtal::TStringGrid* g = Form8->StringGrid1;
  // Only the four input columns exist before a calculation; the three result columns are added by
  // it. The nine rows are the headings and eight pollutants.
  QCOMPARE(g->ColCount(), 4);
  QCOMPARE(g->RowCount(), 9);
  QCOMPARE(g->ColWidth(0), 140);
  for (int c = 1; c < 4; ++c) QCOMPARE(g->ColWidth(c), 85);
  QCOMPARE(g->Cell(0, 0), QStringLiteral("       Названия ЗВ"));
  QCOMPARE(g->Cell(1, 0), QStringLiteral("     ПДК"));
  QCOMPARE(g->Cell(2, 0), QStringLiteral("Концентрация"));
  QCOMPARE(g->Cell(3, 0), QStringLiteral("Класс опасн."));
  QCOMPARE(g->Cell(0, 1), QStringLiteral("пыль гипсовая"));
  QCOMPARE(g->Cell(0, 7), QStringLiteral("абразивно-металлическая пыль"));
  QCOMPARE(g->Cell(1, 2), QStringLiteral("3,000"));
  QCOMPARE(g->Cell(2, 2), QStringLiteral("1,5E-2"));
  QCOMPARE(g->Cell(3, 2), QStringLiteral("+4"));
  QCOMPARE(g->Cell(1, 1), QStringLiteral("0,15"));
  QCOMPARE(g->Cell(3, 8), QStringLiteral("4"));
  // No concentration saved yet, and a name removed: empty cells, no error.
  QCOMPARE(g->Cell(2, 1), QString());
  QCOMPARE(g->Cell(0, 6), QString());
  // The diagram button stays disabled until a calculation has been made.
  QVERIFY(!Form8->Button3->isEnabled());
  QVERIFY(errors_->Messages().isEmpty());
}

void RiskWindowTest::calculationFillsGridStoreAndRiskValues() {
  WritePlan();
  Form8->Show();
  // Sends real mouse events, so the button must be visible and enabled for the click to count.
  QTest::mouseClick(Form8->Button1, Qt::LeftButton);

  QCOMPARE(errors_->Messages(), QStringList());
  const mirtal::TStringGrid* g = Form8->StringGrid1;
  QCOMPARE(g->ColCount(), 7);
  for (int c = 4; c < 7; ++c) QCOMPARE(g->ColWidth(c), 85);
  QCOMPARE(g->Cell(4, 0), QStringLiteral("Коэф-т запаса"));
  QCOMPARE(g->Cell(5, 0), QStringLiteral("Коэф-т изо-и"));
  QCOMPARE(g->Cell(6, 0), QStringLiteral("Риск"));
  for (int i = 1; i <= 8; ++i) ExpectPlanRow(i);
  QVERIFY(Form8->Button3->isEnabled());
  // The shown texts stay as stored.
  QCOMPARE(g->Cell(2, 1), QStringLiteral("0,15"));
}

// Each row spoils pollutant 5 in one way. The columns run class, concentration, ПДК, which is also
// the order in which the calculation reads them. The expected messages end in a full stop, as the
// window shows them.
void RiskWindowTest::failureStopsAtItsPollutant_data() {
  QTest::addColumn<QString>("kp");
  QTest::addColumn<QString>("kon");
  QTest::addColumn<QString>("pdk");
  QTest::addColumn<QString>("message");
  QTest::newRow("class 0") << "0"
                           << "0,1"
                           << "0,1"
                           << "Floating point division by zero.";
  QTest::newRow("class 5") << "5"
                           << "0,1"
                           << "0,1"
                           << "Floating point division by zero.";
  // With class and concentration both 0 the operation is invalid, not a division by zero as in the
  // rows where only one of them is 0.
  QTest::newRow("class 0, no concentration") << "0"
                                             << "0"
                                             << "0,1"
                                             << "Invalid floating point operation.";
  QTest::newRow("concentration 0") << "3"
                                   << "0"
                                   << "0,1"
                                   << "Floating point division by zero.";
  QTest::newRow("ПДК 0") << "2"
                         << "0,1"
                         << "0"
                         << "Floating point division by zero.";
  // The class has to be an integer text: 3,0 is refused even though its value is whole.
  QTest::newRow("class with a fraction") << "3,0"
                                         << "0,1"
                                         << "0,1"
                                         << "'3,0' is not a valid integer value.";
  // An empty text is an error when calculating, although showing the same entry gives just an
  // empty cell.
  QTest::newRow("class missing") << ""
                                 << "0,1"
                                 << "0,1"
                                 << "'' is not a valid integer value.";
  QTest::newRow("concentration missing") << "3"
                                         << ""
                                         << "0,1"
                                         << "'' is not a valid floating point value.";
  // The decimal separator in these tests is the comma, so a point makes the text invalid.
  QTest::newRow("ПДК with a point") << "3"
                                    << "0,1"
                                    << "0.1"
                                    << "'0.1' is not a valid floating point value.";
  // All three texts are bad here, so the message reveals which is read first; the next row repairs
  // the class to find the second.
  QTest::newRow("class read before concentration") << "x"
                                                   << "y"
                                                   << "z"
                                                   << "'x' is not a valid integer value.";
  QTest::newRow("concentration read before ПДК") << "3"
                                                 << "y"
                                                 << "z"
                                                 << "'y' is not a valid floating point value.";
}

// Works in three stages: a full run, new figures with a fault at pollutant 5, and a second run.
// Pollutants 1 to 4 must then show the new results, and 5 to 8 those of before.
void RiskWindowTest::failureStopsAtItsPollutant() {
  QFETCH(QString, kp);
  QFETCH(QString, kon);
  QFETCH(QString, pdk);
  QFETCH(QString, message);

  // A first full calculation leaves figures that pollutants 5 to 8 must keep.
  WritePlan();
  Form8->Show();
  Form8->Button1->click();
  QCOMPARE(errors_->Messages(), QStringList());
  // These differ from each other and from the calculated 1, so a value written anew or moved to
  // another pollutant would be noticed. Powers of two are held exactly in a double.
  const double earlier[9] = {0, 0, 0, 0, 0, 0.5, 0.25, 0.125, 0.0625};
  for (int i = 5; i <= 8; ++i) Form8->RiskValues[i] = earlier[i];

  // Now pollutants 1 to 4 swap their figures and pollutant 5 fails.
  for (int i = 1; i <= 4; ++i) {
    // Index 5 - i reverses the plan: pollutant 1 takes row 4 and pollutant 4 takes row 1. Each of
    // the four rows therefore changes, and results left from the first run cannot pass.
    folder_->Write("kp", Key(i), kPlan[5 - i].kp);
    folder_->Write("PDK", Key(i), kPlan[5 - i].pdk);
    folder_->Write("kon", Key(i), kPlan[5 - i].kon);
  }
  folder_->Write("kp", "5", kp.toStdString());
  folder_->Write("kon", "5", kon.toStdString());
  folder_->Write("PDK", "5", pdk.toStdString());
  // Pollutant 6 gets a new concentration as well, so that a calculation running on past the fault
  // would work from changed input.
  folder_->Write("kon", "6", "0,1");
  Form8->Button1->click();

  // Exactly one message is expected, so the run must stop at the first fault and not report later
  // ones.
  QCOMPARE(errors_->Messages(), QStringList{message});
  // The failed run does not disable the diagram again, since the first one left values to show.
  QVERIFY(Form8->Button3->isEnabled());
  const mirtal::TStringGrid* g = Form8->StringGrid1;
  QCOMPARE(g->ColCount(), 7);
  for (int i = 1; i <= 4; ++i) {
    QCOMPARE(g->Cell(4, i), QString::fromUtf8(kPlanK[5 - i]));
    QCOMPARE(g->Cell(5, i), QString::fromUtf8(kPlanB[5 - i]));
    QCOMPARE(g->Cell(6, i), QString::fromUtf8(kPlanGrid[5 - i]));
    QCOMPARE(folder_->Read("risk", Key(i)), std::string(kPlanStore[5 - i]));
    QVERIFY(Form8->RiskValues[i] == kPlanRisk[5 - i]);
  }
  // Grid and store still hold the 1 of the first run, while RiskValues holds the figures set by
  // hand after it. The two differ on purpose, which shows that the second run wrote to none of the
  // three.
  for (int i = 5; i <= 8; ++i) {
    QCOMPARE(g->Cell(6, i), QStringLiteral("1"));
    QCOMPARE(folder_->Read("risk", Key(i)), std::string("1"));
    QCOMPARE(Form8->RiskValues[i], earlier[i]);
  }
}

// Input columns are read at Show and results come from Button1, so the two can be out of step. The
// test walks through both cases.
void RiskWindowTest::calculationRereadsStoreAndShowKeepsResults() {
  WritePlan();
  Form8->Show();
  folder_->Write("kon", "1", "0,3");  // class 1 at twice its ПДК: 0.40040996...
  Form8->Button1->click();
  QCOMPARE(errors_->Messages(), QStringList());
  const mirtal::TStringGrid* g = Form8->StringGrid1;
  // The cell still shows the 0,15 read at Show, although the calculation has just used 0,3 from
  // the store.
  QCOMPARE(g->Cell(2, 1), QStringLiteral("0,15"));
  QCOMPARE(g->Cell(6, 1), QStringLiteral("0,4004"));
  // 0.40041 rounds to 0.400 at three places, and the text drops the trailing zeros.
  QCOMPARE(folder_->Read("risk", "1"), std::string("0,4"));

  Form8->Button2->click();
  QVERIFY(!Form8->isVisible());
  folder_->Write("kon", "1", "0,15");
  // Showing again reads the inputs but keeps the result columns, so the risk for 0,3 stands beside
  // 0,15 until the next calculation.
  Form8->Show();
  QCOMPARE(g->ColCount(), 7);
  QCOMPARE(g->Cell(2, 1), QStringLiteral("0,15"));
  QCOMPARE(g->Cell(6, 1), QStringLiteral("0,4004"));
  QVERIFY(Form8->Button3->isEnabled());
  Form8->Button1->click();
  QCOMPARE(g->Cell(6, 1), QStringLiteral("0,0924"));
}

// A modal showing blocks the click on Button3 until the diagram closes, so the checks have to run
// from inside that wait.
void RiskWindowTest::diagramButtonShowsDiagramModally() {
  WritePlan();
  Form8->Show();
  Form8->Button1->click();
  bool shown = false;
  // Queued before the click, because the click does not return while the diagram is open. The
  // timer fires in the diagram's own event loop, and the last step of the lambda closes it;
  // without that the test would hang.
  QTimer::singleShot(0, Form10, [&] {
    // The result goes into a flag because a failing QVERIFY would return from the lambda at once
    // and leave the diagram open.
    shown = Form10->isVisible() && Form10->IsShowingModal();
    for (int k = 1; k <= 8; ++k) {
      // The fallback -1 stands for a missing point and can match no risk, so a short series counts
      // as a failure.
      if (Form10->Chartfx1->Values(0).value(k - 1, -1) != Form8->RiskValues[k]) shown = false;
    }
    Form10->Button1->click();
  });
  Form8->Button3->click();
  QVERIFY(shown);
  QVERIFY(!Form10->isVisible());
  QCOMPARE(errors_->Messages(), QStringList());
}

void RiskWindowTest::diagramShowsRiskValuesAtEachShowing() {
  // Mixes zeros, the full value 1, a very small number and fractions with no exact double, to show
  // that the chart takes values without rounding. Index 0 is unused.
  const double first[9] = {0, 1.0 / 3, 0.09236490323937761, 0, 1, 0.5, 1e-7, 0.99999, 2.0 / 3};
  mirtal::PollutantValues risks;
  for (int k = 1; k <= 8; ++k) risks[k] = first[k];
  Form10->SetRiskValues(risks);
  Form10->Show();
  mirtal::TChartfx* chart = Form10->Chartfx1;
  QCOMPARE(chart->SeriesCount(), 1);
  QCOMPARE(chart->PointCount(), 8);
  QVERIFY(!chart->IsDataOpen());
  // Points in the chart count from 0 and pollutants from 1, hence k - 1.
  for (int k = 1; k <= 8; ++k) QCOMPARE(chart->Values(0)[k - 1], first[k]);

  // The drawing: bar k in category "k" with legend colour k, values from 0.
  QCustomPlot* plot = chart->Chart();
  // There is one plottable per bar, not one for the series, because a QCPBars object has a single
  // brush and each bar needs its own colour.
  QCOMPARE(plot->plottableCount(), 8);
  const QColor legend[8] = {QColor(0, 128, 0),   QColor(0, 0, 255),   QColor(255, 0, 0),
                            QColor(255, 0, 255), QColor(255, 255, 0), QColor(0, 255, 255),
                            QColor(128, 0, 0),   QColor(0, 255, 0)};
  for (int k = 1; k <= 8; ++k) {
    auto* bars = qobject_cast<QCPBars*>(plot->plottable(k - 1));
    QVERIFY(bars);
    QCOMPARE(bars->data()->size(), 1);
    QCOMPARE(bars->data()->at(0)->key, double(k));
    QCOMPARE(bars->data()->at(0)->value, first[k]);
    QCOMPARE(bars->brush().color(), legend[k - 1]);
  }
  auto* categories = dynamic_cast<QCPAxisTickerText*>(plot->xAxis->ticker().data());
  QVERIFY(categories);
  // The ticks lie in a map sorted by position, so their labels come out from left to right.
  QCOMPARE(categories->ticks().values(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
  // Bars are centred on 1 to 8, and half a unit on either side leaves room for the outer ones.
  QCOMPARE(plot->xAxis->range(), QCPRange(0.5, 8.5));
  // The largest value is 1, so the axis ends there; the second set of values below moves that end.
  QCOMPARE(plot->yAxis->range(), QCPRange(0, 1));
  // The value axis speaks the program's decimal separator.
  QCOMPARE(plot->yAxis->tickVectorLabels(),
           (QVector<QString>{"0,0", "0,2", "0,4", "0,6", "0,8", "1,0"}));

  // The same values again without a calculation; new ones after it.
  Form10->Button1->click();
  Form10->Show();
  for (int k = 1; k <= 8; ++k) QCOMPARE(chart->Values(0)[k - 1], first[k]);
  Form10->Button1->click();
  for (int k = 1; k <= 8; ++k) risks[k] = k / 10.0;
  Form10->SetRiskValues(risks);
  Form10->Show();
  QCOMPARE(chart->PointCount(), 8);
  for (int k = 1; k <= 8; ++k) QCOMPARE(chart->Values(0)[k - 1], k / 10.0);
  // Showing again must replace the old bars; if they were added to, there would be sixteen or
  // more.
  QCOMPARE(plot->plottableCount(), 8);
  // The top of the axis follows the data: the largest new value is 8 / 10, so the range ends at
  // 0.8 and not at 1.
  QCOMPARE(plot->yAxis->range(), QCPRange(0, 0.8));
  QCOMPARE(errors_->Messages(), QStringList());
}

void RiskWindowTest::diagramRelabelsLegendFromStore() {
  // Gathers the separate label members, so that labels[k] belongs to pollutant k + 1.
  QLabel* labels[8] = {Form10->Label1, Form10->Label2, Form10->Label3, Form10->Label4,
                       Form10->Label5, Form10->Label6, Form10->Label7, Form10->Label8};
  // Until the first showing the labels keep their placeholder text; the names are read from the
  // store at Show.
  QCOMPARE(labels[0]->text(), QStringLiteral("Label1"));
  Form10->Show();
  for (int k = 0; k < 8; ++k)
    QCOMPARE(labels[k]->text(), QString::fromUtf8(mirtal::test::kShippedNames[k]));
  // The second column of legend squares starts at x = 248, so labels of the first four must end
  // before it.
  for (int k = 0; k < 8; ++k) QVERIFY(labels[k]->geometry().right() < (k < 4 ? 248 : 529));

  Form10->close();
  // Changed while the window is closed, so only a fresh reading at the next Show can bring the new
  // name in.
  folder_->Write("Naz", "3", "диоксид азота");
  folder_->Write("Naz", "8", "");
  Form10->Show();
  QCOMPARE(labels[2]->text(), QStringLiteral("диоксид азота"));
  // A removed name has to clear the label, not leave the earlier text standing.
  QCOMPARE(labels[7]->text(), QString());
  QCOMPARE(labels[0]->text(), QStringLiteral("пыль гипсовая"));
  QCOMPARE(errors_->Messages(), QStringList());
}

// The context menu's item copies every cell, numbers as shown.
void RiskWindowTest::contextMenuCopiesTheWholeGrid() {
  WritePlan();
  Form8->Show();
  Form8->Button1->click();
  QCOMPARE(errors_->Messages(), QStringList{});
  // Emptied first, so that text left by something else cannot pass for the copy.
  QGuiApplication::clipboard()->clear();
  mirtal::TStringGrid* g = Form8->StringGrid1;
  QCOMPARE(g->CopyAction()->text(), QStringLiteral("Копировать таблицу"));
  g->CopyAction()->trigger();
  // Cells are parted by tabs, and each row ends in a line feed, the last one too. The leading
  // spaces of the headings are part of the cell text and are copied with it.
  const QString expected = QStringLiteral(
      "       Названия ЗВ\t     ПДК\tКонцентрация\tКласс опасн.\tКоэф-т запаса\tКоэф-т "
      "изо-и\tРиск\n"
      "пыль гипсовая\t0,15\t0,15\t1\t7,5\t2,4\t0,0924\n"
      "оксид углерода\t3\t1,5\t2\t6\t1,31\t0,3755\n"
      "оксид азота\t0,06\t0,06\t3\t4,5\t1\t0,9336\n"
      "пыль металлическая\t1,5\t3\t4\t3\t0,86\t0,9998\n"
      "пыль древесная\t0,1\t10\t1\t7,5\t2,4\t1\n"
      "пыль цемента\t0,1\t10\t2\t6\t1,31\t1\n"
      "абразивно-металлическая пыль\t0,04\t4\t3\t4,5\t1\t1\n"
      "углеводороды\t1,5\t150\t4\t3\t0,86\t1\n");
  QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void RiskWindowTest::legendSquaresAreFilledWithAThinBlackOutline() {
  // In the same order as the bars of the chart, so square k must carry the colour of bar k.
  const QColor fills[8] = {{0, 128, 0},   {0, 0, 255},   {255, 0, 0}, {255, 0, 255},
                           {255, 255, 0}, {0, 255, 255}, {128, 0, 0}, {0, 255, 0}};
  const QPoint places[8] = {{8, 304},   {8, 328},   {8, 352},   {8, 376},
                            {248, 304}, {248, 328}, {248, 352}, {248, 376}};
  Form10->Show();
  for (int k = 1; k <= 8; ++k) {
    // The squares are looked up by object name, so renaming one in the form breaks this test.
    auto* shape = Form10->findChild<QFrame*>(QStringLiteral("Shape%1").arg(k));
    QVERIFY(shape);
    QCOMPARE(shape->geometry(), QRect(places[k - 1], QSize(17, 17)));
    const QImage image = shape->grab().toImage();
    // The centre and the pixel just inside the corner have the fill, while the corner and the
    // right edge (x = 16 of 0 to 16) are black. Together they hold the outline to one pixel.
    QCOMPARE(image.pixelColor(8, 8), fills[k - 1]);
    QCOMPARE(image.pixelColor(1, 1), fills[k - 1]);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(16, 9), QColor(Qt::black));
  }
}

// Supplies main with the application object that the windows need. The moc output is included
// after it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(RiskWindowTest)
#include "risk_window_test.moc"
