#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/numbers.h"
#include "map/map_export.h"
#include "map/map_window.h"
#include "platform/save_file.h"
#include "store/ini_file.h"
#include "support/qtest_extra.h"
#include "support/window_test_support.h"

using mirtal::MapOutcome;
using mirtal::MapWindow;
using mirtal::SetSavePathChooser;
using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Run(const char* tool, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromUtf8(tool), arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString Cell(const MapWindow& form, int row, int column) {
  const QTableWidgetItem* item = form.SourcesGrid->item(row, column);
  return item ? item->text() : QString();
}

void SetCell(MapWindow& form, int row, int column, const QString& text) {
  form.SourcesGrid->item(row, column)->setText(text);
}

}  // namespace

class ConcentrationMapWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<ErrorRecorder> errors_;
  QString previous_;

  // A window in the program folder, where it finds the plan and its own file.
  std::unique_ptr<MapWindow> Open() {
    auto form = std::make_unique<MapWindow>();
    form->Show();
    return form;
  }

  QString MapFile() const { return Q((folder_->Path() / "karta.ini").string()); }

  // Presses "Рассчитать" and waits for the map.
  static void Calculate(MapWindow& form) {
    form.CalculateButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Calculating(), 120000);
  }

  // One wind, from the south at 2 m/s, over a grid of `step` with the levels given.
  static void SouthWind(MapWindow& form, const QString& step, const QString& levels) {
    form.StepEdit->setText(step);
    form.LevelsEdit->setText(levels);
    form.OneDirectionButton->setChecked(true);
    form.DirectionEdit->setText(QStringLiteral("180"));
    form.OneSpeedButton->setChecked(true);
    form.SpeedEdit->setText(QStringLiteral("2"));
  }

  // A map so fine and with so many sources that it takes seconds on every core.
  static void MakeSlow(MapWindow& form) {
    form.StepEdit->setText(QStringLiteral("0,5"));
    form.AddSourceButton->click();
    form.AddSourceButton->click();
    SetCell(form, 1, mirtal::SourceColumn::kX, QStringLiteral("100"));
    SetCell(form, 2, mirtal::SourceColumn::kY, QStringLiteral("400"));
  }

 private slots:
  void init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    folder_ = std::make_unique<ProgramFolder>();
    errors_ = std::make_unique<ErrorRecorder>();
    previous_ = QDir::currentPath();
    QDir::setCurrent(Q(folder_->Path().string()));
    // The emission window's second emissions of the typical pass.
    const char* sec[] = {"0,623", "0,062", "0,011", "0,079", "0,063", "0,042", "0,002", "0,662"};
    for (int k = 0; k < 8; ++k) folder_->Write("Sec", std::to_string(k + 1), sec[k]);
  }

  void cleanup() {
    SetSavePathChooser({});
    QDir::setCurrent(previous_);
    errors_.reset();
    folder_.reset();
  }

  void hasItsDefaults() {
    auto form = Open();
    QCOMPARE(form->windowTitle(), QStringLiteral("Карта приземных концентраций"));
    QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(form->PollutantBox->count(), 8);
    QCOMPARE(form->PollutantBox->currentText(), QStringLiteral("пыль гипсовая"));
    QCOMPARE(form->PollutantBox->itemText(7), QStringLiteral("углеводороды"));
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
    const QStringList source{QStringLiteral("Источник 1"), QStringLiteral("262,5"),
                             QStringLiteral("238,5"),      QStringLiteral("10"),
                             QStringLiteral("0,5"),        QStringLiteral("4"),
                             QStringLiteral("100"),        QStringLiteral("100")};
    for (int c = 0; c < mirtal::kSourceColumns; ++c) QCOMPARE(Cell(*form, 0, c), source[c]);
    QCOMPARE(form->SourcesGrid->horizontalHeaderItem(mirtal::SourceColumn::kTg)->text(),
             QStringLiteral("Tg, °C"));
    QCOMPARE(form->ShareSumLabel->text(), QStringLiteral("Сумма долей: 100 %"));
    QCOMPARE(form->TvEdit->text(), QStringLiteral("20"));
    QCOMPARE(form->AEdit->text(), QStringLiteral("200"));
    QCOMPARE(form->EtaEdit->text(), QStringLiteral("1"));
    QCOMPARE(form->FEdit->text(), QStringLiteral("1"));
    QVERIFY(form->AllDirectionsButton->isChecked());
    QVERIFY(form->DangerousSpeedButton->isChecked());
    QCOMPARE(form->UStarEdit->text(), QStringLiteral("7"));
    QCOMPARE(form->StepEdit->text(), QStringLiteral("5"));
    QCOMPARE(form->LevelsEdit->text(), QStringLiteral("0,05; 0,1; 0,2; 0,5; 1; 2; 5; 10"));
    QCOMPARE(form->ScaleEdit->text(), QStringLiteral("1"));
    QCOMPARE(form->StarXEdit->text(), QStringLiteral("262"));
    QCOMPARE(form->StarYEdit->text(), QStringLiteral("218"));
    QVERIFY(form->CalculateButton->isEnabled());
    QCOMPARE(form->CalculateButton->text(), QStringLiteral("Рассчитать"));
    QCOMPARE(form->ExportButton->text(), QStringLiteral("Экспорт…"));
    QCOMPARE(form->CloseButton->text(), QStringLiteral("Закрыть"));
    QVERIFY(!form->ProgressBar->isVisible());
    QVERIFY(!form->AbortButton->isVisible());
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("Файла karta.ini нет: взяты значения по умолчанию."));
    QVERIFY(errors_->Messages().isEmpty());
  }

  void calculatesFromTheStoreAndWritesOnlyItsOwnFile() {
    auto form = Open();
    const std::string store = folder_->StoreBytes();
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(form->Outcome().has_value());
    const MapOutcome& outcome = *form->Outcome();
    // The same figures as the calculation gives the default source with all of "Sec" 1.
    const mirtal::MapSource source{262.5, 238.5, 10, 0.5, 4, 100, 0.623};
    const mirtal::LowestLine lowest{0.05 * 0.15, {}, {}};
    const mirtal::MapGrid grid = *mirtal::GridOver(
        524, 457, 5, {mirtal::PlumeOf(source, mirtal::MapWeather{})}, nullptr, &lowest);
    const auto expected =
        mirtal::ComputeConcentrationMap({source}, mirtal::MapWeather{}, mirtal::MapWind{}, grid, 2);
    QCOMPARE(outcome.field.c, expected.c);
    QCOMPARE(outcome.pdk, 0.15);
    QCOMPARE(outcome.levels.size(), std::size_t{8});
    QVERIFY(!outcome.levels[4].lines.empty());  // 1 ПДК is reached
    QVERIFY(outcome.levels[4].onePdk);
    const mirtal::PlanPoint at{grid.X(static_cast<int>(expected.maxNode % grid.nx)),
                               grid.Y(static_cast<int>(expected.maxNode / grid.nx))};
    QVERIFY2(form->ResultLabel->text().startsWith(
                 QStringLiteral("«пыль гипсовая»: максимум %1 мг/м³ (%2 ПДК) в точке x = %3 м, y = "
                                "%4 м при ветре ")
                     .arg(Q(mirtal::NumberText(expected.max, ',')),
                          Q(mirtal::NumberText(expected.max / 0.15, ',')),
                          Q(mirtal::NumberText(at.x, ',')), Q(mirtal::NumberText(at.y, ',')))),
             qPrintable(form->ResultLabel->text()));
    QVERIFY(form->ResultLabel->text().endsWith(QStringLiteral(" с.")));  // every line closes
    QCOMPARE(folder_->StoreBytes(), store);
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Sources", "Count")),
             QStringLiteral("1"));
    QVERIFY(FileBytes(MapFile()).contains("Levels=0,05; 0,1; 0,2; 0,5; 1; 2; 5; 10\r\n"));
  }

  // A level so low that the grid stops widening at its node limit before the line closes.
  void aLineThatRunsIntoTheEdgeIsNamed() {
    auto form = Open();
    SouthWind(*form, QStringLiteral("50"), QStringLiteral("0,0001; 0,001; 1"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(form->Outcome()->field.grid.Nodes() <= 4e6);
    QVERIFY(form->Outcome()->field.grid.Nodes() > 3.9e6);
    QVERIFY2(form->ResultLabel->text().endsWith(
                 QStringLiteral(" с. Изолинии 0,0001; 0,001 ПДК доходят до края расчётной "
                                "области.")),
             qPrintable(form->ResultLabel->text()));
  }

  // With nothing emitted there is no maximum to place, nor a wind that gives it.
  void aMapOfNothingSaysSo() {
    auto form = Open();
    SetCell(*form, 0, mirtal::SourceColumn::kShare, QStringLiteral("0"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(form->ResultLabel->text().startsWith(
        QStringLiteral("«пыль гипсовая»: концентрация во всех узлах равна 0. Расчёт занял ")));
  }

  void keepsItsSettingsForTheNextRun() {
    {
      auto form = Open();
      form->PollutantBox->setCurrentIndex(2);
      form->AddSourceButton->click();
      SetCell(*form, 1, mirtal::SourceColumn::kName, QStringLiteral("Котельная"));
      SetCell(*form, 1, mirtal::SourceColumn::kShare, QStringLiteral("35"));
      form->OneDirectionButton->setChecked(true);
      form->DirectionEdit->setText(QStringLiteral("247,5"));
      form->StepEdit->setText(QStringLiteral("20"));
      form->LevelsEdit->setText(QStringLiteral("0,5; 1"));
      Calculate(*form);
      QVERIFY(errors_->Messages().isEmpty());
    }
    auto form = Open();
    QCOMPARE(form->StatusLabel->text(), QString());
    QCOMPARE(form->PollutantBox->currentText(), QStringLiteral("оксид азота"));
    QCOMPARE(form->SourcesGrid->rowCount(), 2);
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kName), QStringLiteral("Котельная"));
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kShare), QStringLiteral("35"));
    QCOMPARE(form->ShareSumLabel->text(), QStringLiteral("Сумма долей: 135 %"));
    QVERIFY(form->OneDirectionButton->isChecked());
    QCOMPARE(form->DirectionEdit->text(), QStringLiteral("247,5"));
    QCOMPARE(form->StepEdit->text(), QStringLiteral("20"));
    QCOMPARE(form->LevelsEdit->text(), QStringLiteral("0,5; 1"));
  }

  void aDamagedFileGivesTheDefaults() {
    std::ofstream(MapFile().toStdString(), std::ios::binary)
        << "[Plan]\r\nScale=\xEC\xED\xEE\xE3\xEE\r\n";
    auto form = Open();
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("Файл karta.ini повреждён (запись Scale: «много» — не число): взяты "
                            "значения по умолчанию."));
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
    QCOMPARE(form->StepEdit->text(), QStringLiteral("5"));
    QVERIFY(errors_->Messages().isEmpty());
  }

  void cellsAreCheckedAsTheyAreTyped() {
    auto form = Open();
    SetCell(*form, 0, mirtal::SourceColumn::kH, QStringLiteral("0"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «H, м»: должно быть больше 0."));
    QVERIFY(!form->CalculateButton->isEnabled());
    SetCell(*form, 0, mirtal::SourceColumn::kH, QStringLiteral("12"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    form->AddSourceButton->click();
    SetCell(*form, 1, mirtal::SourceColumn::kShare, QStringLiteral("-3"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 2, «Доля, %»: не может быть меньше 0."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // Checked at each keystroke, before the cell is left.
    form->SourcesGrid->editItem(form->SourcesGrid->item(1, mirtal::SourceColumn::kShare));
    auto* editor = form->SourcesGrid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("4"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    QCOMPARE(form->ShareSumLabel->text(), QStringLiteral("Сумма долей: 104 %"));
    QTest::keyClicks(editor, QStringLiteral("x"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 2, «Доля, %»: «4x» — не число."));
    QVERIFY(!form->CalculateButton->isEnabled());
    QTest::keyClick(editor, Qt::Key_Backspace);
    QVERIFY(form->CalculateButton->isEnabled());
    form->SourcesGrid->setCurrentCell(1, 0);
    form->RemoveSourceButton->click();
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
    QVERIFY(form->CalculateButton->isEnabled());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void badInput_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("temperature not a number") << "TvEdit"
                                              << "тепло"
                                              << "Температура воздуха Tv: «тепло» — не число.";
    QTest::newRow("gas no warmer than air")
        << "TvEdit"
        << "100"
        << "Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 100 °C).";
    QTest::newRow("no stratification") << "AEdit"
                                       << "0"
                                       << "Коэффициент стратификации A должен быть больше 0.";
    QTest::newRow("settling of 5") << "FEdit"
                                   << "5"
                                   << "Коэффициент оседания F должен быть не меньше 1 и меньше 5.";
    QTest::newRow("u* below half a metre") << "UStarEdit"
                                           << "0,4"
                                           << "Скорость u* должна быть не меньше 0,5 м/с.";
    QTest::newRow("no step") << "StepEdit"
                             << "0"
                             << "Шаг сетки должен быть больше 0.";
    QTest::newRow("step too fine") << "StepEdit"
                                   << "0,2"
                                   << "Шаг сетки 0,2 м слишком мелкий: узлов было бы 15760646, а "
                                      "допускается не более 4000000.";
    QTest::newRow("step beyond counting")
        << "StepEdit"
        << "1E-300"
        << "Шаг сетки 1E-300 м слишком мелкий: узлов было бы больше 1E15, а допускается не более "
           "4000000.";
    QTest::newRow("u* of a storm") << "UStarEdit"
                                   << "60"
                                   << "Скорость u* должна быть не больше 50 м/с.";
    QTest::newRow("no levels") << "LevelsEdit"
                               << " "
                               << "Уровни изолиний: список пуст.";
    QTest::newRow("unordered levels") << "LevelsEdit"
                                      << "0,1; 1; 0,5"
                                      << "Уровни изолиний должны возрастать: 0,5 стоит после 1.";
    QTest::newRow("level not a number") << "LevelsEdit"
                                        << "0,1; ПДК"
                                        << "Уровни изолиний: «ПДК» — не число.";
    QTest::newRow("no scale") << "ScaleEdit"
                              << "0"
                              << "Масштаб плана должен быть больше 0.";
  }

  void badInput() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto form = Open();
    form->findChild<QLineEdit*>(field)->setText(text);
    form->CalculateButton->click();
    QCOMPARE(errors_->Messages(), QStringList{message});
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
    QVERIFY(!QFile::exists(MapFile()));  // nothing is kept of a request that was refused
  }

  void aPdkOfNothingIsRefused() {
    folder_->Write("PDK", "1", "0");
    auto form = Open();
    form->CalculateButton->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("ПДК вещества «пыль гипсовая» в разделе «PDK» "
                                        "хранилища — 0, а должна быть больше 0.")});
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
  }

  void aFixedSpeedIsCheckedToo() {
    auto form = Open();
    form->SpeedEdit->selectAll();
    QTest::keyClicks(form->SpeedEdit, QStringLiteral("0,3"));  // typing picks the fixed speed
    QVERIFY(form->OneSpeedButton->isChecked());
    form->CalculateButton->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("Скорость ветра должна быть не меньше 0,5 м/с.")});
  }

  void withoutSecondEmissionsItAsksForTheEmissionWindow() {
    folder_->Write("Sec", "1", "");
    auto form = Open();
    form->CalculateButton->click();
    QCOMPARE(
        errors_->Messages(),
        QStringList{QStringLiteral("Нет секундного выброса вещества «пыль гипсовая»: сначала "
                                   "выполните расчёт в окне «Расчет источников выделения ЗВ».")});
    QVERIFY(!form->Outcome());
  }

  void aFaultInsideTheCalculationStopsItWithTheErrorBox() {
    auto form = Open();
    SetCell(*form, 0, mirtal::SourceColumn::kX, QStringLiteral("1E200"));
    form->CalculateButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Calculating(), 60000);
    QCOMPARE(errors_->Messages(), QStringList{QStringLiteral("Floating point overflow.")});
    QVERIFY(!form->Outcome());
    QVERIFY(form->CalculateButton->isEnabled());
  }

  void aLongCalculationCanBeStopped() {
    auto form = Open();
    MakeSlow(*form);
    form->CalculateButton->click();
    QVERIFY(form->Calculating());
    QVERIFY(!form->CalculateButton->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(form->ProgressBar->isVisible(), 10000);
    QVERIFY(form->AbortButton->isVisible());
    QCOMPARE(form->AbortButton->text(), QStringLiteral("Прервать"));
    form->AbortButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Calculating(), 30000);
    QCOMPARE(form->ResultLabel->text(), QStringLiteral("Расчёт прерван."));
    QVERIFY(!form->Outcome());
    QVERIFY(!form->ProgressBar->isVisible());
    QVERIFY(form->CalculateButton->isEnabled());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void aStoppedCalculationKeepsTheMapBefore() {
    auto form = Open();
    Calculate(*form);
    const std::vector<double> before = form->Outcome()->field.c;
    const QString result = form->ResultLabel->text();
    MakeSlow(*form);
    form->CalculateButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(form->ProgressBar->isVisible(), 10000);
    form->AbortButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Calculating(), 30000);
    QCOMPARE(form->Outcome()->field.c, before);
    QCOMPARE(form->ResultLabel->text(),
             QStringLiteral("Расчёт прерван; на карте прежний расчёт. ") + result);
    QCOMPARE(form->MapView->Levels().size(), std::size_t{8});
  }

  void closingTheWindowStopsTheCalculation() {
    auto form = Open();
    MakeSlow(*form);
    form->CalculateButton->click();
    QVERIFY(form->Calculating());
    form->CloseButton->click();
    QVERIFY(!form->isVisible());
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void hoveringShowsTheConcentration() {
    auto form = Open();
    Calculate(*form);
    QWidget* area = form->MapView->viewport();
    const QPoint middle = area->rect().center();
    QTest::mouseMove(area, middle);
    const QPointF plan = form->MapView->mapToScene(middle);
    const double c = *mirtal::FieldAt(form->Outcome()->field, plan.x(), -plan.y());
    QVERIFY2(form->StatusLabel->text().endsWith(QStringLiteral(": %1 мг/м³ (%2 ПДК)")
                                                    .arg(Q(mirtal::RoundedText(c, 4, ',')),
                                                         Q(mirtal::RoundedText(c / 0.15, 4, ',')))),
             qPrintable(form->StatusLabel->text()));
  }

  // A coarse grid with the wind from the south: its southern rows lie upwind. Its levels lie
  // above the maximum, so the grid has the least margin.
  void exportsTheGridAsCsv() {
    auto form = Open();
    SouthWind(*form, QStringLiteral("100"), QStringLiteral("5; 10"));
    Calculate(*form);
    const mirtal::MapGrid& grid = form->Outcome()->field.grid;
    QCOMPARE(grid.nx, 6 + 4 + 1);  // 524 m in whole 100 m steps and two steps each side
    QCOMPARE(grid.ny, 5 + 4 + 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setka"));
    SetSavePathChooser([&](QWidget*, const QString& suggested, const QString& filters,
                           QString* filter) {
      [&] {
        QVERIFY(suggested.endsWith(QStringLiteral("/karta.png")));
        QCOMPARE(filters,
                 QStringLiteral("Рисунок PNG (*.png);;Документ PDF (*.pdf);;Сетка CSV (*.csv)"));
      }();
      *filter = QStringLiteral("Сетка CSV (*.csv)");
      return path;
    });
    form->ExportButton->click();
    QVERIFY(errors_->Messages().isEmpty());
    const QByteArray bytes = FileBytes(path + QStringLiteral(".csv"));
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBFx;y;c_mg_m3;c_pdk\r\n-200;-200;0;0\r\n-100;-200;0;0\r\n"));
    QCOMPARE(bytes.count("\r\n"), 1 + 11 * 10);
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes, QByteArray::fromStdString(mirtal::MapCsv(form->Outcome()->field, 0.15)));
    // A node north of the source, downwind, holds the plume's figures.
    const double c = form->Outcome()->field.c[static_cast<std::size_t>(5 + 2) * 11 + 3 + 2];
    QVERIFY(c > 0);
    QVERIFY(
        bytes.contains(QStringLiteral("\r\n300;500;%1;%2\r\n")
                           .arg(Q(mirtal::NumberText(c, ',')), Q(mirtal::NumberText(c / 0.15, ',')))
                           .toUtf8()));
  }

  // Three sources of a heavy dust under every kind of wind, exported as a user exports them;
  // the figures are worked out apart from the program by expected_map_export.py.
  void theExportedGridAgreesWithTheExactFigures() {
    struct Node {
      int x, y;
      double c;
    };
    struct Case {
      const char* name;
      const char* direction;  // nothing: every direction
      const char* speed;      // nothing: the dangerous speeds
      std::vector<Node> nodes;
    };
    const Case cases[] = {
        {"OneDirectionAtSixMetres",
         "200",
         "6",
         {{160, 330, 0.0028001116191623042645},
          {180, 400, 0.010287037888115792751},
          {340, 200, 0.040763019097710642636},
          {480, 600, 0.00916581622751242434},  // beyond 8 Xmu of the low store
          {430, 460, 0.021680909835821934993},
          {500, 650, 0.0071495691142615642203},
          {150, 300, 2.234995481952033544e-20}}},  // on the workshop, far off the store's axis
        {"EveryDirectionAtSixMetres",
         nullptr,
         "6",
         {{150, 300, 0.034993836762371455242},
          {250, 250, 0.079971539462306193521},
          {520, 100, 0.041718193110745281804},
          {-40, 400, 0.018856694473811092442},
          {400, 450, 0.023483575034746865026},
          {600, 600, 0.0061376088813620704094},
          {330, 180, 0.010897609920837044349}}},
        {"EveryDirectionDangerousSpeeds",
         nullptr,
         nullptr,
         {{200, 320, 0.042221255007022374661},
          {330, 200, 0.59505809404183116571},
          {100, 100, 0.031380135192860021808},
          {450, 420, 0.027555850339153276756},
          {-80, -80, 0.010812163027724357332},
          {560, 10, 0.02993120482659759296}}},
        {"OneDirectionDangerousSpeeds",
         "75",
         nullptr,
         {{100, 290, 0.035690305329598289391},
          {0, 250, 0.023957601662344784009},
          {280, 170, 0.26901379330386874282},
          {200, 160, 0.057610982798256771616},
          {320, 370, 0.00089201929111675970025}}},
    };
    const QStringList rows[] = {
        {"Цех", "150", "300", "12", "0,6", "5", "90", "60"},
        {"Склад", "330", "180", "4", "0,3", "3", "45", "40"},
        {"Котельная", "400", "380", "20", "1", "8", "150", "25"},
    };
    auto form = Open();
    form->PollutantBox->setCurrentIndex(3);  // metal dust: "Sec" 0,079 g/s, ПДК 0,04 mg/m³
    form->AddSourceButton->click();
    form->AddSourceButton->click();
    for (int row = 0; row < 3; ++row)
      for (int c = 0; c < mirtal::kSourceColumns; ++c) SetCell(*form, row, c, rows[row][c]);
    form->TvEdit->setText(QStringLiteral("25"));
    form->AEdit->setText(QStringLiteral("160"));
    form->EtaEdit->setText(QStringLiteral("1,2"));
    form->FEdit->setText(QStringLiteral("2,5"));
    form->UStarEdit->setText(QStringLiteral("9"));
    form->StepEdit->setText(QStringLiteral("10"));
    form->LevelsEdit->setText(QStringLiteral("1; 5"));  // the least margin holds every node
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setka.csv"));
    SetSavePathChooser([&](QWidget*, const QString&, const QString&, QString*) { return path; });
    for (const Case& c : cases) {
      (c.direction ? form->OneDirectionButton : form->AllDirectionsButton)->setChecked(true);
      if (c.direction) form->DirectionEdit->setText(QString::fromLatin1(c.direction));
      (c.speed ? form->OneSpeedButton : form->DangerousSpeedButton)->setChecked(true);
      if (c.speed) form->SpeedEdit->setText(QString::fromLatin1(c.speed));
      Calculate(*form);
      form->ExportButton->click();
      QVERIFY2(errors_->Messages().isEmpty(), qPrintable(errors_->Messages().join(u'\n')));
      const QStringList lines = QString::fromUtf8(FileBytes(path)).split(QStringLiteral("\r\n"));
      QHash<QString, QStringList> byNode;
      for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u';');
        if (fields.size() == 4) byNode.insert(fields[0] + u';' + fields[1], fields.mid(2));
      }
      for (const Node& node : c.nodes) {
        const QString at = QStringLiteral("%1;%2").arg(node.x).arg(node.y);
        const QStringList figures = byNode.value(at);
        QVERIFY2(figures.size() == 2, qPrintable(QStringLiteral("%1 %2").arg(c.name, at)));
        const double mg = mirtal::TextToNumber(figures[0].toStdString(), ',');
        const double pdk = mirtal::TextToNumber(figures[1].toStdString(), ',');
        const QString where = QStringLiteral("%1 at %2: %3 against %4")
                                  .arg(c.name, at, figures[0])
                                  .arg(node.c, 0, 'g', 17);
        QVERIFY2(std::fabs(mg - node.c) <= 1e-12 * node.c, qPrintable(where));
        QVERIFY2(std::fabs(pdk - node.c / 0.04) <= 1e-12 * node.c / 0.04, qPrintable(where));
      }
    }
  }

  void exportsAPicture() {
    auto form = Open();
    form->resize(1000, 700);
    Calculate(*form);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karta.png"));
    form->ExportPng(path);
    const QImage image(path);
    QCOMPARE(image.size(), form->MapView->viewport()->size() * 2);
    QVERIFY(errors_->Messages().isEmpty());
  }

  void exportsAOnePageReport() {
    auto form = Open();
    Calculate(*form);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karta.pdf"));
    SetSavePathChooser([&](QWidget*, const QString&, const QString&, QString*) { return path; });
    form->ExportButton->click();
    QVERIFY(errors_->Messages().isEmpty());
    QSKIP_WITHOUT_POPPLER();
    const QString info = Run(MIRTAL_PDFINFO, {path});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(info));
    const QString text = Run(MIRTAL_PDFTOTEXT, {path, QStringLiteral("-")}).simplified();
    QVERIFY(text.contains(QStringLiteral("Карта приземных концентраций: пыль гипсовая")));
    QVERIFY(text.contains(QStringLiteral("Дата: ") +
                          QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    const QString maximum = Q(mirtal::NumberText(form->Outcome()->field.max, ','));
    QVERIFY2(text.contains(QStringLiteral("максимум ") + maximum), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Источник 1: X = 262,5 м, Y = 238,5 м, H = 10 м")));
    QVERIFY(text.contains(QStringLiteral("Доли ПДК")));
    QVERIFY(text.contains(QStringLiteral("ПДК 0,15 мг/м³")));
  }

  void aRefusedExportSaysSoAndLeavesNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("png") << "png";
    QTest::newRow("pdf") << "pdf";
    QTest::newRow("csv") << "csv";
  }

  void aRefusedExportSaysSoAndLeavesNoFile() {
    QFETCH(QString, kind);
    auto form = Open();
    form->StepEdit->setText(QStringLiteral("25"));  // a small grid writes quickly
    Calculate(*form);
    QTemporaryDir dir;
    // Into a folder that is not there, and onto a path that is a folder.
    const QString missing = dir.filePath(QStringLiteral("nowhere/karta.") + kind);
    const QString folder = dir.filePath(QStringLiteral("taken.") + kind);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.") + kind));
    for (const QString& path : {missing, folder}) {
      SetSavePathChooser([&](QWidget*, const QString&, const QString&, QString*) { return path; });
      errors_->Clear();
      form->ExportButton->click();
      // The path as the system writes it (backslashes on Windows).
      QCOMPARE(errors_->Messages(),
               QStringList{
                   QStringLiteral("Unable to write to %1.").arg(QDir::toNativeSeparators(path))});
    }
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
  }
};

QTEST_MAIN(ConcentrationMapWindowTest)
#include "map_window_test.moc"
