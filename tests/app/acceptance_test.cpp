// The typical pass through the whole program, driven through the windows' own
// controls from the main menu; the expected figures come from expected_pass.py and
// tests/emissions/expected_figures.py, worked out apart from the program.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/main_menu.h"
#include "app/startup.h"
#include "core/numbers.h"
#include "dispersion/concentration_window.h"
#include "emissions/emissions_window.h"
#include "hazard/hazard_window.h"
#include "map/map_window.h"
#include "platform/form.h"
#include "risk/risk_chart_window.h"
#include "risk/risk_window.h"
#include "summary/summary_window.h"
#include "support/qt_files.h"
#include "support/qtest_extra.h"
#include "support/shipped_reference.h"
#include "support/window_test_support.h"

namespace {

using mirtal::test::CurrentFolder;
using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;
using mirtal::test::Q;

using mirtal::test::kShippedClasses;
using mirtal::test::kShippedNames;
using mirtal::test::kShippedPdk;

// What the emission window shows after each Calculate with the shipped presets:
// the result boxes in order, nullptr where the row is hidden.
struct SourceShown {
  const char* boxes[4];
};
const SourceShown kShown[19] = {
    {},
    {{"0,34225", "2,4642", nullptr, nullptr}},
    {{"0,035", "0,504", nullptr, nullptr}},
    {{"0,06", "0,324", nullptr, nullptr}},
    {{"0,00833333333333333", "0,045", nullptr, nullptr}},
    {{"0,0111111111111111", "0,06", nullptr, nullptr}},
    {{"0,048", "0,13824", nullptr, nullptr}},
    {{"0,062", "0,40176", "0,011", "0,07128"}},
    {{"0,015", "0,081", nullptr, nullptr}},
    {{"0,024", "0,1296", nullptr, nullptr}},
    {{"0,00555555555555556", "0,02", nullptr, nullptr}},
    {{"0,05", "6E-5", nullptr, nullptr}},
    {{"0,024", "0,13824", nullptr, nullptr}},
    {{"0,029682", "0,04125", "0,047499", "0,024125"}},
    {{"0,001242", "0,073602", "0,008424", "0,029646"}},
    {{"0,0416666666666667", "0,12", nullptr, nullptr}},
    {{"0,002", "0,00288", nullptr, nullptr}},
    {{"0,58", "0,00314", "0,108", "0,001944"}},
    {{"0,0788333333333333", "0,0323972602739726", nullptr, nullptr}},
};

// The store after the pass, per pollutant.
const char* const kSec[9] = {"",      "0,623", "0,062", "0,011", "0,079",
                             "0,063", "0,042", "0,002", "0,662"};
const char* const kGod[9] = {"",      "3,904", "0,402", "0,071", "0,143",
                             "0,113", "0,12",  "0,003", "0,142"};
const char* const kKop[9] = {"",     "26,0267", "0,1638", "1,1833", "3,575",
                             "1,13", "1,2",     "0,075",  "0,1198"};
const char* const kKon[9] = {"",      "2,372", "0,244", "0,043", "0,087",
                             "0,069", "0,073", "0,002", "0,086"};
const char* const kRisk[9] = {"",      "1",     "0,422", "0,857", "0,997",
                              "0,846", "0,862", "0,127", "0,334"};

// The risk window: safety factor, isoeffect coefficient, risk to 1/10000, and the
// unrounded risk that the diagram charts.
const char* const kRiskK[9] = {"", "4,5", "3", "4,5", "4,5", "4,5", "4,5", "4,5", "3"};
const char* const kRiskB[9] = {"", "1", "0,86", "1", "1", "1", "1", "1", "0,86"};
const char* const kRiskGrid[9] = {"",       "1",      "0,4221", "0,8568", "0,9973",
                                  "0,8461", "0,8619", "0,1268", "0,3336"};
const double kRiskValue[9] = {0,
                              1.0,
                              0.4220808539353267,
                              0.8568292621588347,
                              0.9972576944343007,
                              0.8460908863698073,
                              0.861914134564937,
                              0.12681531203474714,
                              0.333632717150246};

// The concentration list: its first line (50 m) and its last (5000 m).
const char* const kFirstLine[9] = {"",
                                   "x=50 c=2,08966014055167",
                                   "x=50 c=0,215175045210495",
                                   "x=50 c=0,0380035527610576",
                                   "x=50 c=0,0765423668286089",
                                   "x=50 c=0,0604845276337959",
                                   "x=50 c=0,0642313567792522",
                                   "x=50 c=0,00160578391948131",
                                   "x=50 c=0,0760071055221151"};
const char* const kLastLine[9] = {"",
                                  "x=5000 c=0,0117330159624386",
                                  "x=5000 c=0,00120816404121422",
                                  "x=5000 c=0,000213382206284104",
                                  "x=5000 c=0,000429769795755307",
                                  "x=5000 c=0,000339608300142306",
                                  "x=5000 c=0,000360645982452006",
                                  "x=5000 c=9,01614956130016E-6",
                                  "x=5000 c=0,000426764412568207"};

std::string Key(int i) { return std::to_string(i); }

// Clicks the control that opens `window` modally and runs `drive` inside the window's
// modal loop. A drive that leaves the window open fails the check and the window is
// closed for it, so a broken step never hangs the run.
bool InModal(QWidget* opener, mirtal::TForm* window, const std::function<void()>& drive) {
  bool wasModal = false;
  bool leftOpen = false;
  QTimer::singleShot(0, window, [&] {
    wasModal = window->isVisible() && window->IsShowingModal() &&
               QApplication::activeModalWidget() == window;
    if (wasModal) drive();
    leftOpen = window->isVisible();
    if (leftOpen) window->close();
  });
  if (auto* button = qobject_cast<QPushButton*>(opener)) {
    QTest::mouseClick(button, Qt::LeftButton);
  } else {
    QTest::mouseClick(opener, Qt::LeftButton);
  }
  return wasModal && !leftOpen && !window->isVisible();
}

// Replaces the text of a box as a user does: select all, type.
void TypeInto(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, text);
}

// Opens the drop-down list and clicks the item.
void PickItem(QComboBox* combo, int index) {
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  const QModelIndex item = view->model()->index(index, 0);
  view->scrollTo(item);
  const QPoint centre = view->visualRect(item).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
}

}  // namespace

class AcceptanceTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void typicalPassOnAFreshStore();
  void passAgainInTheSameRunKeepsTheFinishedEmissionPass();
  void runOnAStoreWithAnEarlierRunsFigures();
  void theMapTakesTheSourcesOfTheEmissionPass();

 private:
  // The whole pass; with emissionsDone the emission window is expected to stay finished.
  void Pass(bool emissionsDone);
  void EmissionPass();
  void EmissionPassStaysFinished();
  void Hazard();
  void Concentrations();
  void RiskAndDiagram();
  void Diagram();
  void Summary();
  void ExpectStoredPass();

  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<ErrorRecorder> errors_;
  std::unique_ptr<CurrentFolder> inFolder_;
};

void AcceptanceTest::init() {
  // The offscreen platform says that it cannot raise the drop-down list or grab the
  // keyboard for it; every other warning fails the pass.
  QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support ).*")));
  folder_ = std::make_unique<ProgramFolder>();
  errors_ = std::make_unique<ErrorRecorder>();
  // The program starts in its own folder, where the isoline backdrop lies.
  inFolder_ = std::make_unique<CurrentFolder>(folder_->Path());
  CreateWindows();
  Form1->Show();
  QVERIFY(Form1->isVisible());
}

void AcceptanceTest::cleanup() {
  QCOMPARE(errors_->Messages(), QStringList());
  DestroyWindows();
  errors_.reset();
  inFolder_.reset();
  folder_.reset();
  for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<mirtal::TForm*>(w));
}

void AcceptanceTest::EmissionPass() {
  const bool ran = InModal(Form1->Label2, Form3, [this] {
    TForm3* f = Form3;
    QLineEdit* const boxes[4] = {f->Edit7, f->Edit8, f->Edit9, f->Edit10};
    for (int source = 1; source <= 18; ++source) {
      if (source > 1) {
        QTest::mouseClick(f->Button3, Qt::LeftButton);
        QVERIFY2(f->Label1->text().startsWith(QStringLiteral("Источник №%1.").arg(source)),
                 qPrintable(f->Label1->text()));
      }
      QVERIFY(f->Button1->isEnabled());
      QTest::mouseClick(f->Button1, Qt::LeftButton);
      QCOMPARE(errors_->Messages(), QStringList());
      for (int k = 0; k < 4; ++k) {
        const char* expected = kShown[source].boxes[k];
        QCOMPARE(boxes[k]->isVisibleTo(f), expected != nullptr);
        if (expected) QCOMPARE(boxes[k]->text(), Q(expected));
      }
      QVERIFY(!f->Button1->isEnabled());
      QCOMPARE(f->Button3->isEnabled(), source < 18);
    }
    // The totals reach the store once the last source has been calculated.
    for (int p = 1; p <= 8; ++p) {
      QCOMPARE(folder_->Read("Sec", Key(p)), std::string(kSec[p]));
      QCOMPARE(folder_->Read("God", Key(p)), std::string(kGod[p]));
    }
    QTest::mouseClick(f->Button2, Qt::LeftButton);
  });
  QVERIFY(ran);
}

void AcceptanceTest::EmissionPassStaysFinished() {
  const std::string before = folder_->StoreBytes();
  const bool ran = InModal(Form1->Label2, Form3, [this] {
    TForm3* f = Form3;
    QVERIFY(f->Label1->text().startsWith(QStringLiteral("Источник №18.")));
    QVERIFY(!f->Button1->isEnabled());
    QVERIFY(!f->Button3->isEnabled());
    // Clicks on the disabled buttons do nothing.
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    QTest::mouseClick(f->Button3, Qt::LeftButton);
    QCOMPARE(f->Edit7->text(), Q(kShown[18].boxes[0]));
    QCOMPARE(f->Edit8->text(), Q(kShown[18].boxes[1]));
    QTest::mouseClick(f->Button2, Qt::LeftButton);
  });
  QVERIFY(ran);
  QCOMPARE(folder_->StoreBytes(), before);
}

void AcceptanceTest::Hazard() {
  const bool ran = InModal(Form1->Label3, Form6, [this] {
    TForm6* f = Form6;
    const mirtal::TStringGrid* g = f->StringGrid1;
    for (int i = 1; i <= 8; ++i) {
      QCOMPARE(g->Cell(0, i), Q(kShippedNames[i - 1]));
      QCOMPARE(g->Cell(1, i), Q(kShippedPdk[i - 1]));
      QCOMPARE(g->Cell(2, i), Q(kGod[i]));
    }
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    QCOMPARE(errors_->Messages(), QStringList());
    QCOMPARE(g->ColCount(), 5);
    QCOMPARE(g->Cell(4, 0), QStringLiteral("     КОП"));
    for (int i = 1; i <= 8; ++i) {
      QCOMPARE(g->Cell(4, i), Q(kKop[i]));
      QCOMPARE(folder_->Read("kop", Key(i)), std::string(kKop[i]));
    }
    QCOMPARE(g->Cell(2, 9), QStringLiteral("4,898"));
    // The unrounded КОП total, 33.473663…, is shown to 1/10000 and gives class 4.
    QCOMPARE(g->Cell(4, 9), QStringLiteral("33,4737"));
    QCOMPARE(f->Label1->text(), QStringLiteral("Источник относится к  4  классу опасности"));
    QTest::mouseClick(f->Button1, Qt::LeftButton);
  });
  QVERIFY(ran);
}

void AcceptanceTest::Concentrations() {
  const bool ran = InModal(Form1->Label5, Form7, [this] {
    TForm7* f = Form7;
    QVERIFY(!f->Button2->isEnabled());
    QVERIFY(!f->Button3->isEnabled());
    TypeInto(f->Edit1, QStringLiteral("20"));
    TypeInto(f->Edit2, QStringLiteral("1"));
    for (int p = 1; p <= 8; ++p) {
      PickItem(f->ComboBox1, p - 1);
      QCOMPARE(f->ComboBox1->currentText(), Q(kShippedNames[p - 1]));
      QVERIFY(f->Button1->isEnabled());
      QTest::mouseClick(f->Button1, Qt::LeftButton);
      QCOMPARE(errors_->Messages(), QStringList());
      QCOMPARE(f->Label3->text(),
               QStringLiteral("Вещество ") + Q(kShippedNames[p - 1]) +
                   QStringLiteral(" достигает своей максимальной концентрации ") + Q(kKon[p]) +
                   QStringLiteral(" на расстоянии 75,996 м"));
      const QStringList lines = f->Memo1->toPlainText().split(QLatin1Char('\n'));
      QCOMPARE(lines.size(), 100);
      QCOMPARE(lines.first(), Q(kFirstLine[p]));
      QCOMPARE(lines.last(), Q(kLastLine[p]));
      QCOMPARE(f->PaintBox1->Dots().size(), std::size_t{200});
      QVERIFY(f->Button3->isEnabled());
      QTest::mouseClick(f->Button3, Qt::LeftButton);
      QCOMPARE(folder_->Read("kon", Key(p)), std::string(kKon[p]));
    }
    QTest::mouseClick(f->Button2, Qt::LeftButton);
  });
  QVERIFY(ran);
  for (int p = 1; p <= 8; ++p) QCOMPARE(folder_->Read("kon", Key(p)), std::string(kKon[p]));
}

void AcceptanceTest::Diagram() {
  const bool ran = InModal(Form8->Button3, Form10, [] {
    TForm10* f = Form10;
    QLabel* const legend[8] = {f->Label1, f->Label2, f->Label3, f->Label4,
                               f->Label5, f->Label6, f->Label7, f->Label8};
    const QList<double> values = f->Chartfx1->Values(0);
    QCOMPARE(f->Chartfx1->SeriesCount(), 1);
    QCOMPARE(values.size(), 8);
    for (int k = 1; k <= 8; ++k) {
      QCOMPARE(values[k - 1], kRiskValue[k]);
      QCOMPARE(legend[k - 1]->text(), Q(kShippedNames[k - 1]));
    }
    QTest::mouseClick(f->Button1, Qt::LeftButton);
  });
  QVERIFY(ran);
}

void AcceptanceTest::RiskAndDiagram() {
  const bool ran = InModal(Form1->Label8, Form8, [this] {
    TForm8* f = Form8;
    const mirtal::TStringGrid* g = f->StringGrid1;
    for (int i = 1; i <= 8; ++i) {
      QCOMPARE(g->Cell(0, i), Q(kShippedNames[i - 1]));
      QCOMPARE(g->Cell(1, i), Q(kShippedPdk[i - 1]));
      QCOMPARE(g->Cell(2, i), Q(kKon[i]));
      QCOMPARE(g->Cell(3, i), Q(kShippedClasses[i - 1]));
    }
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    QCOMPARE(errors_->Messages(), QStringList());
    QCOMPARE(g->ColCount(), 7);
    for (int i = 1; i <= 8; ++i) {
      QCOMPARE(g->Cell(4, i), Q(kRiskK[i]));
      QCOMPARE(g->Cell(5, i), Q(kRiskB[i]));
      QCOMPARE(g->Cell(6, i), Q(kRiskGrid[i]));
      QCOMPARE(folder_->Read("risk", Key(i)), std::string(kRisk[i]));
    }
    QVERIFY(f->Button3->isEnabled());
    Diagram();
    QVERIFY(f->isVisible());
    QTest::mouseClick(f->Button2, Qt::LeftButton);
  });
  QVERIFY(ran);
}

void AcceptanceTest::Summary() {
  const bool ran = InModal(Form1->Label6, Form11, [this] {
    TForm11* f = Form11;
    const mirtal::TStringGrid* g = f->StringGrid1;
    // The shipped reference texts, then the figures of the pass.
    const char* const* reference[3] = {kShippedNames, kShippedPdk, kShippedClasses};
    const char* const* figures[4] = {kSec, kGod, kKop, kRisk};
    int filled = 0;
    for (int i = 1; i <= 8; ++i) {
      for (int c = 0; c < 7; ++c) {
        QCOMPARE(g->Cell(c, i), Q(c < 3 ? reference[c][i - 1] : figures[c - 3][i]));
        filled += !g->Cell(c, i).isEmpty();
      }
    }
    QCOMPARE(filled, 56);
    QCOMPARE(f->Edit1->text(), QStringLiteral("1,544"));
    QCOMPARE(f->Edit2->text(), QStringLiteral("4,898"));
    // The plain sum of the stored КОП figures, one ten-thousandth off the hazard
    // window's total of the unrounded values.
    QCOMPARE(f->Edit3->text(), QStringLiteral("33,4736"));
    QCOMPARE(f->Edit4->text(), QStringLiteral("5,445"));
    QTest::mouseClick(f->Button1, Qt::LeftButton);
  });
  QVERIFY(ran);
}

void AcceptanceTest::ExpectStoredPass() {
  for (int p = 1; p <= 8; ++p) {
    QCOMPARE(folder_->Read("Sec", Key(p)), std::string(kSec[p]));
    QCOMPARE(folder_->Read("God", Key(p)), std::string(kGod[p]));
    QCOMPARE(folder_->Read("kop", Key(p)), std::string(kKop[p]));
    QCOMPARE(folder_->Read("kon", Key(p)), std::string(kKon[p]));
    QCOMPARE(folder_->Read("risk", Key(p)), std::string(kRisk[p]));
  }
}

void AcceptanceTest::Pass(bool emissionsDone) {
  if (emissionsDone) {
    EmissionPassStaysFinished();
  } else {
    EmissionPass();
  }
  if (QTest::currentTestFailed()) return;
  Hazard();
  if (QTest::currentTestFailed()) return;
  Concentrations();
  if (QTest::currentTestFailed()) return;
  RiskAndDiagram();
  if (QTest::currentTestFailed()) return;
  Summary();
  if (QTest::currentTestFailed()) return;
  ExpectStoredPass();
  QVERIFY(Form1->isVisible());
  QVERIFY(!QApplication::activeModalWidget());
}

void AcceptanceTest::typicalPassOnAFreshStore() {
  for (int p = 1; p <= 8; ++p) QCOMPARE(folder_->Read("God", Key(p)), std::string());
  Pass(false);
  if (QTest::currentTestFailed()) return;
  // The whole store byte for byte (Windows-1251, CRLF, the order of its entries): every
  // edition, Linux or Windows, leaves the same file.
  std::ifstream fixture(MIRTAL_SOURCE_DIR "/tests/app/typical_pass_store.ini", std::ios::binary);
  QVERIFY(fixture);
  std::stringstream expected;
  expected << fixture.rdbuf();
  QVERIFY(folder_->StoreBytes() == expected.str());
}

void AcceptanceTest::passAgainInTheSameRunKeepsTheFinishedEmissionPass() {
  Pass(false);
  if (QTest::currentTestFailed()) return;
  const std::string afterFirst = folder_->StoreBytes();
  // The emission sequence runs once in a run; everything after it can be done again
  // and gives the same figures, rewriting the same entries.
  Pass(true);
  QCOMPARE(folder_->StoreBytes(), afterFirst);
}

// The computed map as the application makes it: "Из расчёта выбросов" asks for a pass until
// the emission window has made one, then fills the table with its 18 sources.
void AcceptanceTest::theMapTakesTheSourcesOfTheEmissionPass() {
  std::unique_ptr<mirtal::MapWindow> map = MakeMapWindow();
  map->Show();
  map->FromPassButton->click();
  QCOMPARE(errors_->Messages().size(), 1);
  QVERIFY(errors_->Messages()[0].startsWith(QStringLiteral("Сначала рассчитайте все 18 источников")));
  errors_->Clear();
  QCOMPARE(map->SourcesGrid->rowCount(), 1);
  map->close();
  EmissionPass();
  if (QTest::currentTestFailed()) return;
  map->Show();
  map->FromPassButton->click();
  QCOMPARE(errors_->Messages(), QStringList());
  QCOMPARE(map->SourcesGrid->rowCount(), 18);
  const mirtal::PassRecord& pass = Form3->Pass();
  for (int row = 0; row < 18; ++row) {
    QCOMPARE(map->SourcesGrid->item(row, mirtal::SourceColumn::kName)->text(),
             Q(pass.Titles()[static_cast<std::size_t>(row)]));
    for (int p = 1; p <= 8; ++p)
      QCOMPARE(map->EmissionsGrid->item(row, p)->text(),
               Q(mirtal::NumberText(pass.Second()[static_cast<std::size_t>(row)][p], ',')));
  }
  QVERIFY(map->SourcesGrid->item(0, 0)->text().startsWith(QStringLiteral("Источник №1. Выгрузка")));
  QCOMPARE(map->SourcesGrid->item(8, mirtal::SourceColumn::kKind)->text(), QStringLiteral("точечный"));
  map->InputTabs->setCurrentIndex(3);
  TypeInto(map->StepEdit, QStringLiteral("10"));
  TypeInto(map->LevelsEdit, QStringLiteral("1; 2"));
  map->CalculateButton->click();
  QTRY_VERIFY_WITH_TIMEOUT(!map->Calculating(), 120000);
  QCOMPARE(errors_->Messages(), QStringList());
  QCOMPARE(map->Outcome()->map.pollutants.size(), std::size_t{8});
  map->close();
}

void AcceptanceTest::runOnAStoreWithAnEarlierRunsFigures() {
  DestroyWindows();
  for (int p = 1; p <= 8; ++p) {
    folder_->Write("Sec", Key(p), "1");
    folder_->Write("God", Key(p), "2");
    folder_->Write("kop", Key(p), "3");
    folder_->Write("kon", Key(p), "0,5");
    folder_->Write("risk", Key(p), "0,25");
  }
  CreateWindows();
  Form1->Show();

  // Before anything is calculated, the readers show the earlier run's figures.
  bool ran = InModal(Form1->Label6, Form11, [] {
    QCOMPARE(Form11->StringGrid1->Cell(3, 1), QStringLiteral("1"));
    QCOMPARE(Form11->Edit1->text(), QStringLiteral("8"));
    QCOMPARE(Form11->Edit2->text(), QStringLiteral("16"));
    QCOMPARE(Form11->Edit3->text(), QStringLiteral("24"));
    QCOMPARE(Form11->Edit4->text(), QStringLiteral("2"));
    QTest::mouseClick(Form11->Button1, Qt::LeftButton);
  });
  QVERIFY(ran);
  ran = InModal(Form1->Label3, Form6, [] {
    QCOMPARE(Form6->StringGrid1->Cell(2, 8), QStringLiteral("2"));
    QCOMPARE(Form6->StringGrid1->ColCount(), 4);
    QTest::mouseClick(Form6->Button1, Qt::LeftButton);
  });
  QVERIFY(ran);
  ran = InModal(Form1->Label8, Form8, [] {
    QCOMPARE(Form8->StringGrid1->Cell(2, 4), QStringLiteral("0,5"));
    QVERIFY(!Form8->Button3->isEnabled());
    QTest::mouseClick(Form8->Button2, Qt::LeftButton);
  });
  QVERIFY(ran);
  QCOMPARE(errors_->Messages(), QStringList());

  // A full pass replaces every one of them.
  Pass(false);
}

QTEST_MAIN(AcceptanceTest)
#include "acceptance_test.moc"
