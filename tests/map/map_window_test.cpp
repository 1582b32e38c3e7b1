#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/numbers.h"
#include "map/map_export.h"
#include "map/map_labels.h"
#include "map/map_picture.h"
#include "map/map_settings.h"
#include "map/map_window.h"
#include "map/plan_view.h"
#include "platform/save_file.h"
#include "store/ini_file.h"
#include "support/poppler.h"
#include "support/qt_files.h"
#include "support/qtest_extra.h"
#include "support/window_test_support.h"

using mirtal::MapOutcome;
using mirtal::MapWindow;
using mirtal::SetSavePathChooser;
using mirtal::test::CurrentFolder;
using mirtal::test::ErrorRecorder;
using mirtal::test::FileBytes;
using mirtal::test::ProgramFolder;
using mirtal::test::Q;

namespace {

// Selects an edit's whole text as the user does: the program's own selectAll() is a move of
// the cursor that the edit takes back to its first character.
void SelectAll(QWidget* edit) { QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); }

QString Cell(const MapWindow& form, int row, int column) {
  const QTableWidgetItem* item = form.SourcesGrid->item(row, column);
  return item ? item->text() : QString();
}

void SetCell(MapWindow& form, int row, int column, const QString& text) {
  form.SourcesGrid->item(row, column)->setText(text);
}

// A figure as the window shows it: four significant digits, then its unit after a no-break
// space, a word joiner after the unit's slash.
QString Shown(double v, const QString& unit) {
  QString u = unit;
  u.replace(u'/', QStringLiteral("/\u2060"));
  return Q(mirtal::RoundedText(v, 4, ',')) + QChar(0x00A0) + u;
}

// Turns the wheel over the middle of the map by `steps` notches, forward zooming in.
void Wheel(mirtal::PlanView& view, int steps) {
  const QPointF at = QRectF(view.viewport()->rect()).center();
  QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &event);
}

// Drags the map by `by` pixels with the left button, as a hand pans it.
void Drag(mirtal::PlanView& view, QPoint by) {
  const QPoint from = view.viewport()->rect().center();
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
  for (int k = 1; k <= 4; ++k) QTest::mouseMove(view.viewport(), from + by * k / 4);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, from + by);
}

// Whether the frame of the view holds the whole of `plan` (metres).
bool Holds(const mirtal::MapLayout& layout, const mirtal::MapPlacement& placement,
           const QRectF& plan) {
  const QRectF on(placement.ToPainter({plan.left(), plan.bottom()}),
                  placement.ToPainter({plan.right(), plan.top()}));
  return layout.inside.contains(on);
}

}  // namespace

class ConcentrationMapWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ProgramFolder> folder_;
  std::unique_ptr<ErrorRecorder> errors_;
  std::unique_ptr<CurrentFolder> inFolder_;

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
  // Twelve emitting sources over the plan, every half metre, every speed up to 50 m/s: a run
  // that takes seconds.
  static void MakeSlow(MapWindow& form) {
    form.StepEdit->setText(QStringLiteral("0,5"));
    form.UStarEdit->setText(QStringLiteral("50"));
    for (int row = 1; row < 12; ++row) {
      form.AddSourceButton->click();
      SetCell(form, row, mirtal::SourceColumn::kX, QString::number(40 * row));
      SetCell(form, row, mirtal::SourceColumn::kY, QString::number(35 * row));
      SetCell(form, row, mirtal::SourceColumn::kShare, QStringLiteral("10"));
    }
  }

 private slots:
  void init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    folder_ = std::make_unique<ProgramFolder>();
    errors_ = std::make_unique<ErrorRecorder>();
    inFolder_ = std::make_unique<CurrentFolder>(folder_->Path());
    // The emission window's second emissions of the typical pass.
    const char* sec[] = {"0,623", "0,062", "0,011", "0,079", "0,063", "0,042", "0,002", "0,662"};
    for (int k = 0; k < 8; ++k) folder_->Write("Sec", std::to_string(k + 1), sec[k]);
  }

  void cleanup() {
    SetSavePathChooser({});
    inFolder_.reset();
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
    // Four significant digits of each figure, which the CSV has in full.
    QVERIFY2(
        form->ResultLabel->text().startsWith(
            QStringLiteral("«пыль гипсовая»: максимум %1 (%2) в точке x\u00A0=\u00A0%3, "
                           "y\u00A0=\u00A0%4 при ветре %5° и %6. Расчёт занял ")
                .arg(Shown(expected.max, "мг/м³"), Shown(expected.max / 0.15, "ПДК"),
                     Shown(at.x, "м"), Shown(at.y, "м"),
                     Q(mirtal::RoundedText(mirtal::RoundScaled(10, expected.maxDirection), 4, ',')),
                     Shown(expected.maxSpeed, "м/с"))),
        qPrintable(form->ResultLabel->text()));
    QCOMPARE(Shown(expected.max, "мг/м³"), QStringLiteral("0,3785\u00A0мг/\u2060м³"));
    QVERIFY(form->ResultLabel->text().endsWith(QStringLiteral("\u00A0с.")));  // every line closes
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
                 QStringLiteral("\u00A0с. Изолинии 0,0001; 0,001 ПДК доходят до края расчётной "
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

  // Sources kept in the file so far apart that the doubles cannot span them: the window
  // opens and paints its map blank, with no text at a place that is not a number.
  void sourcesBeyondDrawingLeaveTheMapBlank() {
    mirtal::MapSettings m = mirtal::DefaultMapSettings(262, 218, 457);
    m.request.sources.push_back(m.request.sources[0]);
    m.request.sources[0].X = 1e308;
    m.request.sources[1].X = -1e308;
    mirtal::WriteMapSettings(MapFile().toStdString(), m);
    auto form = Open();
    QCOMPARE(form->SourcesGrid->rowCount(), 2);
    QImage image(form->MapView->viewport()->size(), QImage::Format_RGB32);
    form->MapView->viewport()->render(&image);
    QVERIFY(form->MapView->Layout().texts.empty());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void aDamagedFileGivesTheDefaults() {
    std::ofstream(MapFile().toStdString(), std::ios::binary)
        << "[Plan]\r\nScale=\xEC\xED\xEE\xE3\xEE\r\n";
    auto form = Open();
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("Файл karta.ini повреждён (запись Scale (масштаб плана): «много» — не "
                            "число; нет записи StarX (центр плана x); нет записи StarY (центр "
                            "плана y) и ещё 11): для них взяты значения по умолчанию."));
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
    QCOMPARE(form->StepEdit->text(), QStringLiteral("5"));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // The file as the program saved the value of the report, with one source row damaged
  // besides: only the two entries are lost, and the window can calculate at once.
  void aDamagedEntryCostsOnlyItself() {
    std::ofstream(MapFile().toStdString(), std::ios::binary)
        << "[Plan]\r\nScale=1\r\nStarX=1,79769313486232E308\r\nStarY=100\r\n"
           "[Map]\r\nPollutant=2\r\nTv=25\r\nA=160\r\nEta=1\r\nF=1\r\nDirection=180\r\n"
           "Speed=2\r\nUStar=7\r\nStep=20\r\nLevels=0,5; 1\r\n"
           "[Sources]\r\nCount=3\r\n1=100; 200; 10; 0,5; 4; 100; 60; \xD6\xE5\xF5\r\n"
           "2=1; 2; 3\r\n3=300; 100; 20; 1; 5; 80; 40; \xD1\xEA\xEB\xE0\xE4\r\n";
    auto form = Open();
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("Файл karta.ini повреждён (запись StarX (центр плана x): "
                            "«1,79769313486232E308» — не число; запись источника 2 неполна): "
                            "повреждённые источники пропущены, для остальных записей взяты "
                            "значения по умолчанию."));
    QCOMPARE(form->StarXEdit->text(), QStringLiteral("262"));
    QCOMPARE(form->StarYEdit->text(), QStringLiteral("100"));
    QCOMPARE(form->SourcesGrid->rowCount(), 2);
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kName), QStringLiteral("Цех"));
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kName), QStringLiteral("Склад"));
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kShare), QStringLiteral("40"));
    QCOMPARE(form->TvEdit->text(), QStringLiteral("25"));
    QCOMPARE(form->StepEdit->text(), QStringLiteral("20"));
    QCOMPARE(form->PollutantBox->currentIndex(), 1);
    QVERIFY(form->CalculateButton->isEnabled());
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(form->Outcome().has_value());
    // The next start finds the file whole again.
    auto again = Open();
    QCOMPARE(again->StatusLabel->text(), QString());
    QCOMPARE(again->SourcesGrid->rowCount(), 2);
  }

  void cellsAreCheckedAsTheyAreTyped() {
    auto form = Open();
    SetCell(*form, 0, mirtal::SourceColumn::kH, QStringLiteral("0"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «H, м»: должно быть от 1 до 500."));
    QVERIFY(!form->CalculateButton->isEnabled());
    SetCell(*form, 0, mirtal::SourceColumn::kH, QStringLiteral("12"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    form->AddSourceButton->click();
    SetCell(*form, 1, mirtal::SourceColumn::kShare, QStringLiteral("-3"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 2, «Доля, %»: должно быть от 0 до 1000."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // Checked at each keystroke, before the cell is left.
    form->SourcesGrid->editItem(form->SourcesGrid->item(1, mirtal::SourceColumn::kShare));
    auto* editor = form->SourcesGrid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    SelectAll(editor);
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
    // As warm as the gas, and beyond any air the method takes: named as the air.
    QTest::newRow("air of a furnace") << "TvEdit"
                                      << "100"
                                      << "Температура воздуха Tv должна быть от -60 до 60 °C.";
    QTest::newRow("air of -1E308") << "TvEdit"
                                   << "-1E308"
                                   << "Температура воздуха Tv должна быть от -60 до 60 °C.";
    QTest::newRow("no stratification") << "AEdit"
                                       << "0"
                                       << "Коэффициент стратификации A должен быть от 100 до 300.";
    QTest::newRow("settling of 5") << "FEdit"
                                   << "5"
                                   << "Коэффициент оседания F должен быть не меньше 1 и меньше 5.";
    QTest::newRow("u* below half a metre") << "UStarEdit"
                                           << "0,4"
                                           << "Скорость u* должна быть от 0,5 до 50 м/с.";
    QTest::newRow("no step") << "StepEdit"
                             << "0"
                             << "Шаг сетки должен быть больше 0 и не больше 1000 м.";
    QTest::newRow("step of 1E308") << "StepEdit"
                                   << "1E308"
                                   << "Шаг сетки должен быть больше 0 и не больше 1000 м.";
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
                                   << "Скорость u* должна быть от 0,5 до 50 м/с.";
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
                              << "Масштаб плана должен быть от 0,01 до 100 м на пиксель.";
    QTest::newRow("scale of 1E308") << "ScaleEdit"
                                    << "1E308"
                                    << "Масштаб плана должен быть от 0,01 до 100 м на пиксель.";
    // The value of the report: its file's text would not read back.
    QTest::newRow("star beyond the picture") << "StarXEdit"
                                             << "1,7976931348623157E308"
                                             << "Центр плана x должен быть от 0 до 10000 пикселей.";
    QTest::newRow("star of 17 digits") << "StarYEdit"
                                       << "218,00000000000003"
                                       << "Центр плана y: в числе больше 15 значащих цифр.";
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
             QStringList{QStringLiteral("ПДК вещества «пыль гипсовая» в файле ridazoVI.ini — "
                                        "0 мг/м³, а должна быть больше 0.")});
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
  }

  void aFixedSpeedIsCheckedToo() {
    auto form = Open();
    SelectAll(form->SpeedEdit);
    QTest::keyClicks(form->SpeedEdit, QStringLiteral("0,3"));  // typing picks the fixed speed
    QVERIFY(form->OneSpeedButton->isChecked());
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Скорость ветра должна быть от 0,5 до 50 м/с."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // The dangerous speeds leave the field unread.
    form->DangerousSpeedButton->click();
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    // Set by the program rather than typed, it is checked on "Рассчитать".
    form->OneSpeedButton->setChecked(true);
    form->SpeedEdit->setText(QStringLiteral("0,3"));
    form->CalculateButton->setEnabled(true);
    form->CalculateButton->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("Скорость ветра должна быть от 0,5 до 50 м/с.")});
  }

  // Each field is checked at every keystroke, as the cells are; "Рассчитать" waits.
  void fieldsAreCheckedAsTheyAreTyped_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("air") << "TvEdit"
                         << "-1E308"
                         << "Температура воздуха Tv должна быть от -60 до 60 °C.";
    QTest::newRow("air not a number") << "TvEdit"
                                      << "20,5x"
                                      << "Температура воздуха Tv: «20,5x» — не число.";
    QTest::newRow("stratification") << "AEdit"
                                    << "1000"
                                    << "Коэффициент стратификации A должен быть от 100 до 300.";
    QTest::newRow("terrain") << "EtaEdit"
                             << "0"
                             << "Коэффициент рельефа η должен быть от 1 до 5.";
    QTest::newRow("settling") << "FEdit"
                              << "5"
                              << "Коэффициент оседания F должен быть не меньше 1 и меньше 5.";
    QTest::newRow("direction of 17 digits")
        << "DirectionEdit"
        << "0,30000000000000004"
        << "Направление ветра: в числе больше 15 значащих цифр.";
    QTest::newRow("speed") << "SpeedEdit"
                           << "60"
                           << "Скорость ветра должна быть от 0,5 до 50 м/с.";
    QTest::newRow("u*") << "UStarEdit"
                        << "0,4"
                        << "Скорость u* должна быть от 0,5 до 50 м/с.";
    QTest::newRow("step") << "StepEdit"
                          << "1E308"
                          << "Шаг сетки должен быть больше 0 и не больше 1000 м.";
    QTest::newRow("levels") << "LevelsEdit"
                            << "0,5; 0,1"
                            << "Уровни изолиний должны возрастать: 0,1 стоит после 0,5.";
    QTest::newRow("scale") << "ScaleEdit"
                           << "1E308"
                           << "Масштаб плана должен быть от 0,01 до 100 м на пиксель.";
    QTest::newRow("star x") << "StarXEdit"
                            << "1,7976931348623157E308"
                            << "Центр плана x должен быть от 0 до 10000 пикселей.";
    QTest::newRow("star y") << "StarYEdit"
                            << "-1"
                            << "Центр плана y должен быть от 0 до 10000 пикселей.";
  }

  void fieldsAreCheckedAsTheyAreTyped() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto form = Open();
    auto* edit = form->findChild<QLineEdit*>(field);
    const QString before = edit->text();
    SelectAll(edit);
    QTest::keyClicks(edit, text);
    QCOMPARE(form->CellMessageLabel->text(), message);
    QVERIFY(!form->CalculateButton->isEnabled());
    SelectAll(edit);
    QTest::keyClicks(edit, before);
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    QVERIFY(!QFile::exists(MapFile()));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // The gas is compared with the air while either is typed, not only on "Рассчитать".
  void aGasColderThanTheAirIsNamedWhileTyping() {
    auto form = Open();
    SelectAll(form->TvEdit);
    QTest::keyClicks(form->TvEdit, QStringLiteral("45"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    form->SourcesGrid->editItem(form->SourcesGrid->item(0, mirtal::SourceColumn::kTg));
    auto* editor = form->SourcesGrid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    SelectAll(editor);
    QTest::keyClicks(editor, QStringLiteral("40"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 45 °C)."));
    QVERIFY(!form->CalculateButton->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return);  // committed once the events are through
    QTRY_COMPARE(Cell(*form, 0, mirtal::SourceColumn::kTg), QStringLiteral("40"));
    QVERIFY(!form->CalculateButton->isEnabled());
    // Cooler air puts it right.
    SelectAll(form->TvEdit);
    QTest::keyClicks(form->TvEdit, QStringLiteral("3"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    QTest::keyClicks(form->TvEdit, QStringLiteral("9,5"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    SelectAll(form->TvEdit);
    QTest::keyClicks(form->TvEdit, QStringLiteral("40"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 40 °C)."));
    // An air out of bounds is named itself.
    QTest::keyClicks(form->TvEdit, QStringLiteral("0"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Температура воздуха Tv должна быть от -60 до 60 °C."));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // A direction outside 0–360° is taken modulo 360 and shows so, as it is left and as it is
  // calculated; the result and the file give the same.
  void aDirectionOutside360IsTakenModulo360() {
    auto form = Open();
    form->DirectionEdit->setFocus();
    SelectAll(form->DirectionEdit);
    QTest::keyClicks(form->DirectionEdit, QStringLiteral("400"));
    QVERIFY(form->OneDirectionButton->isChecked());
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QTest::keyClick(form->DirectionEdit, Qt::Key_Return);
    QCOMPARE(form->DirectionEdit->text(), QStringLiteral("40"));
    form->DirectionEdit->setText(QStringLiteral("-450"));
    form->OneSpeedButton->setChecked(true);
    form->SpeedEdit->setText(QStringLiteral("2"));
    form->StepEdit->setText(QStringLiteral("20"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QCOMPARE(form->DirectionEdit->text(), QStringLiteral("270"));
    QVERIFY2(form->ResultLabel->text().contains(QStringLiteral(" при ветре 270° и 2\u00A0м/\u2060с.")),
             qPrintable(form->ResultLabel->text()));
    QVERIFY(FileBytes(MapFile()).contains("\r\nDirection=270\r\n"));
    QCOMPARE(form->Outcome()->field.maxDirection, 270.0);
  }

  // Names lose the blanks around them as the window reads them, in the table and the file.
  void namesAreTrimmedAsTheWindowReadsThem() {
    auto form = Open();
    SetCell(*form, 0, mirtal::SourceColumn::kName, QStringLiteral("  Котельная  №2 "));
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kName), QStringLiteral("Котельная  №2"));
    form->AddSourceButton->click();
    form->SourcesGrid->editItem(form->SourcesGrid->item(1, mirtal::SourceColumn::kName));
    auto* editor = form->SourcesGrid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral(" Цех "));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(Cell(*form, 1, mirtal::SourceColumn::kName), QStringLiteral("Цех"));
    // Whatever stands in a cell set without its signal is read the same way.
    {
      const QSignalBlocker block(form->SourcesGrid);
      SetCell(*form, 1, mirtal::SourceColumn::kName, QStringLiteral("\tЦех\t"));
    }
    QCOMPARE(form->SettingsInFields().request.sources[1].name, std::string("Цех"));
    form->StepEdit->setText(QStringLiteral("20"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Sources", "1")),
             QStringLiteral("262,5; 238,5; 10; 0,5; 4; 100; 100; Котельная  №2"));
    QVERIFY(Q(mirtal::IniFile(MapFile().toStdString()).Read("Sources", "2"))
                .endsWith(QStringLiteral("; 0; Цех")));
    auto again = Open();
    QCOMPARE(Cell(*again, 0, mirtal::SourceColumn::kName), QStringLiteral("Котельная  №2"));
    QCOMPARE(Cell(*again, 1, mirtal::SourceColumn::kName), QStringLiteral("Цех"));
  }

  // What the window says uses the user's words, not the store's: no section names.
  void itsTextsAreInPlainRussian() {
    auto form = Open();
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("EmissionNote"))->text(),
             QStringLiteral("Доля выброса площадки, %: M = доля × секундный выброс вещества, г/с"));
    const QStringList internal{QStringLiteral("Sec"), QStringLiteral("God"), QStringLiteral("PDK"),
                               QStringLiteral("хранилищ"), QStringLiteral("раздел")};
    QStringList texts;
    for (const QLabel* label : form->findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
      texts << button->text();
    for (const QWidget* widget : form->findChildren<QWidget*>()) texts << widget->toolTip();
    for (int c = 0; c < mirtal::kSourceColumns; ++c)
      texts << form->SourcesGrid->horizontalHeaderItem(c)->text();
    for (const QString& text : texts)
      for (const QString& word : internal) QVERIFY2(!text.contains(word), qPrintable(text));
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

  // A coordinate that once overflowed inside the calculation is refused as it is typed.
  void aSourceBeyondTheGridLimitIsRefusedAsItIsTyped() {
    auto form = Open();
    SetCell(*form, 0, mirtal::SourceColumn::kX, QStringLiteral("1E200"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «X, м»: должно быть от -100000 до 100000."));
    QVERIFY(!form->CalculateButton->isEnabled());
    SetCell(*form, 0, mirtal::SourceColumn::kX, QStringLiteral("1E-300"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «X, м»: должно быть 0 или по модулю не меньше 0,001."));
    QVERIFY(!form->CalculateButton->isEnabled());
    QVERIFY(errors_->Messages().isEmpty());
  }

  // A second emission in the store that no field bounds, so large that the field overflows.
  void aFaultInsideTheCalculationStopsItWithTheErrorBox() {
    folder_->Write("Sec", "1", "1E307");
    auto form = Open();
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
    QVERIFY(c > 0);
    // The place to a tenth of a metre, the concentration and its share of the ПДК.
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("x\u00A0=\u00A0%1, y\u00A0=\u00A0%2: %3 (%4)")
                 .arg(Shown(mirtal::RoundScaled(10, plan.x()), "м"),
                      Shown(mirtal::RoundScaled(10, -plan.y()), "м"), Shown(c, "мг/м³"),
                      Shown(c / 0.15, "ПДК")));
    // Off the calculated area there is only the place.
    form->MapView->centerOn(1e6, 0);
    QTest::mouseMove(area, middle + QPoint(1, 0));
    QVERIFY2(form->StatusLabel->text().startsWith(QStringLiteral("x\u00A0=\u00A0")) &&
                 !form->StatusLabel->text().contains(u':'),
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

  // The picture is the view, with the title block under it; when the view leaves out part of
  // what was calculated, the block says so in a line of its own.
  void exportsAPicture() {
    auto form = Open();
    form->resize(1000, 700);
    Calculate(*form);
    QTemporaryDir dir;
    const QString part = dir.filePath(QStringLiteral("karta.png"));
    const QString whole = dir.filePath(QStringLiteral("whole.png"));
    form->ExportPng(part);
    Wheel(*form->MapView, -12);
    QVERIFY(Holds(form->MapView->Layout(), form->MapView->Placement(),
                  form->MapView->Picture().Whole()));
    form->ExportPng(whole);
    QVERIFY(errors_->Messages().isEmpty());
    const QSize view = form->MapView->viewport()->size() * 2;  // at twice its pixels
    const QImage image(part);
    QCOMPARE(image.width(), view.width());
    QVERIFY(image.height() > view.height() + 100);
    const int line = QFontMetrics(form->MapView->font()).height();
    const int more = image.height() - QImage(whole).height();
    QVERIFY2(more >= 2 * line && more <= 2 * 3 * line, qPrintable(QString::number(more)));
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
    const QString info = mirtal::test::PdfInfo(path);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(info));
    const QString text = mirtal::test::PdfText(path).simplified();
    QVERIFY(text.contains(QStringLiteral("Карта приземных концентраций: пыль гипсовая")));
    QVERIFY(text.contains(QStringLiteral("Дата: ") +
                          QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    const QString maximum = Q(mirtal::RoundedText(form->Outcome()->field.max, 4, ','));
    QVERIFY2(text.contains(QStringLiteral("максимум ") + maximum + QStringLiteral(" мг/м³")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Источник 1: X = 262,5 м, Y = 238,5 м, H = 10 м")));
    QVERIFY(text.contains(QStringLiteral("ПДК 0,15 мг/м³")));
    // The title block: the site by its page's title, the method, the weather and the wind.
    for (const char* row : {"Площадка: Характеристика строительной площадки", "Метод: ОНД-86",
                            "Погода: Tv = 20 °C, A = 200, η = 1, F = 1",
                            "Ветер: все направления, опасные скорости до u* = 7 м/с"})
      QVERIFY2(text.contains(QString::fromUtf8(row)), row);
    // On the map: the legend, the north arrow, the scale bar and the frame's axes.
    for (const QString& part : {QStringLiteral("Доли ПДК"), QStringLiteral(" С "),
                                QStringLiteral("x, м"), QStringLiteral("y, м")})
      QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral(" [125]0* м "))));
  }

  // The sources under the names they are added with, the wind from the west: the 1 ПДК line
  // passes beside the third source's name.
  static void ThreeSourcesUnderAWestWind(MapWindow& form) {
    form.AddSourceButton->click();
    form.AddSourceButton->click();
    const QStringList rows[] = {
        {"Источник 1", "262,5", "238,5", "10", "0,5", "4", "100", "40"},
        {"Источник 2", "150", "330", "25", "1,2", "7", "140", "30"},
        {"Источник 3", "330", "250", "12", "0,6", "5", "60", "30"},
    };
    for (int row = 0; row < 3; ++row)
      for (int c = 0; c < mirtal::kSourceColumns; ++c) SetCell(form, row, c, rows[row][c]);
    form.OneDirectionButton->setChecked(true);
    form.DirectionEdit->setText(QStringLiteral("270"));
  }

  void theFirstViewFitsThePlanAndItsSources() {
    auto form = Open();
    form->resize(1180, 760);
    ThreeSourcesUnderAWestWind(*form);
    SetCell(*form, 2, mirtal::SourceColumn::kX, QStringLiteral("700"));  // off the plan
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    const mirtal::PlanView& view = *form->MapView;
    QVERIFY(!view.UserMoved());
    const mirtal::MapPlacement placement = view.Placement();
    const mirtal::MapLayout layout = view.Layout();
    const QRectF fitted = view.Picture().PlanAndSources();
    QCOMPARE(fitted, QRectF(0, 0, 700, 457));
    QVERIFY(Holds(layout, placement, fitted));
    // Filling the frame across or up, not a speck in the calculated area.
    const double across = fitted.width() / placement.metresPerUnit / layout.inside.width();
    const double up = fitted.height() / placement.metresPerUnit / layout.inside.height();
    QVERIFY2(std::max(across, up) > 0.9, qPrintable(QString::number(std::max(across, up))));
    QVERIFY(!Holds(layout, placement, view.Picture().extent));
    QCOMPARE(layout.sources.size(), std::size_t{3});
  }

  void aNewCalculationKeepsTheViewTheUserSet() {
    auto form = Open();
    form->resize(1000, 700);
    Calculate(*form);
    mirtal::PlanView& view = *form->MapView;
    const double fitted = view.Placement().metresPerUnit;
    Wheel(view, 3);
    Drag(view, QPoint(-120, 80));
    QVERIFY(view.UserMoved());
    const mirtal::MapPlacement set = view.Placement();
    QCOMPARE(set.metresPerUnit, fitted / std::pow(1.25, 3));
    // A coarser grid and another wind give another calculated area.
    const QRectF before = view.Picture().extent;
    form->StepEdit->setText(QStringLiteral("20"));
    form->OneDirectionButton->setChecked(true);
    form->DirectionEdit->setText(QStringLiteral("90"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(view.Picture().extent != before);
    const mirtal::MapPlacement after = view.Placement();
    QCOMPARE(after.metresPerUnit, set.metresPerUnit);
    QVERIFY(std::hypot(after.centre.x - set.centre.x, after.centre.y - set.centre.y) <=
            set.metresPerUnit);  // to the pixel
    // Nor does resizing the window undo it.
    form->resize(1100, 720);
    QCOMPARE(view.Placement().metresPerUnit, set.metresPerUnit);
  }

  // Every text of the map, in the window's view and in the whole calculated area as the
  // report draws it: 1 ПДК labelled "ПДК", no text over another, nor over a marker, the
  // legend or the scale bar, nor past the frame; in the view, every level long enough on
  // the screen is labelled.
  void theIsolineLabelsCoverNoNameAndNoMarker() {
    auto form = Open();
    form->resize(1180, 760);
    ThreeSourcesUnderAWestWind(*form);
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    const mirtal::PlanView& view = *form->MapView;
    const mirtal::MapPlacement whole = mirtal::FitPlacement(
        QRectF(view.viewport()->rect()), view.Picture().Whole(), 1, view.font(), view.viewport());
    const std::pair<const char*, mirtal::MapLayout> layouts[] = {
        {"view", view.Layout()},
        {"whole", mirtal::LayOutMap(view.Picture(), whole, view.viewport())}};
    for (const auto& [which, layout] : layouts) {
      QStringList names, levels;
      const mirtal::LabelBox frame = mirtal::UprightBox(
          layout.inside.left(), layout.inside.top(), layout.inside.width(), layout.inside.height());
      for (std::size_t k = 0; k < layout.texts.size(); ++k) {
        const mirtal::MapText& t = layout.texts[k];
        const QString where = QStringLiteral("%1: %2").arg(QString::fromLatin1(which), t.text);
        QVERIFY2(mirtal::Inside(t.box, frame), qPrintable(where));
        for (const mirtal::LabelBox& mark : layout.marks)
          QVERIFY2(!mirtal::Overlap(t.box, mark), qPrintable(where));
        for (std::size_t m = 0; m < k; ++m)
          QVERIFY2(!mirtal::Overlap(t.box, layout.texts[m].box),
                   qPrintable(where + QStringLiteral(" over ") + layout.texts[m].text));
        if (t.kind == mirtal::MapText::kLevel) levels << t.text;
        if (t.kind == mirtal::MapText::kSource) names << t.text;
      }
      QCOMPARE(names, (QStringList{QStringLiteral("Источник 1"), QStringLiteral("Источник 2"),
                                   QStringLiteral("Источник 3")}));
      QVERIFY(levels.contains(QStringLiteral("ПДК")));
      QVERIFY(!levels.contains(QStringLiteral("1")));
    }
    const mirtal::MapLayout& shown = layouts[0].second;
    const QFontMetricsF metrics(view.font(), view.viewport());
    for (std::size_t k = 0; k < shown.lines.size(); ++k) {
      const mirtal::MapLevel& level = view.Levels()[k];
      double longest = 0;
      for (const auto& line : shown.lines[k]) {
        double length = 0;
        for (std::size_t i = 1; i < line.size(); ++i)
          if (shown.inside.contains(QPointF(line[i].x, line[i].y)))
            length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        longest = std::max(longest, length);
      }
      const QString text =
          level.onePdk ? QStringLiteral("ПДК") : Q(mirtal::NumberText(level.share, ','));
      const bool labelled =
          std::any_of(shown.texts.begin(), shown.texts.end(), [&](const mirtal::MapText& t) {
            return t.kind == mirtal::MapText::kLevel && t.text == text;
          });
      QVERIFY2(labelled || longest < 4 * metrics.horizontalAdvance(text), qPrintable(text));
    }
  }

  // No line of the result breaks a figure from its unit, nor a unit at its slash, at any
  // width the window may have.
  void unitsStayWithTheirFigures() {
    auto form = Open();
    Calculate(*form);
    const QString text = form->ResultLabel->text();
    static const QRegularExpression quantity(
        QStringLiteral("[-\\d,]+\\x{00A0}(мг/\\x{2060}м³|м/\\x{2060}с|м|с|ПДК)"));
    std::vector<std::pair<int, int>> spans;
    for (auto it = quantity.globalMatch(text); it.hasNext();) {
      const auto match = it.next();
      spans.emplace_back(match.capturedStart(), match.capturedEnd());
    }
    QCOMPARE(spans.size(), std::size_t{6});  // the maximum, its share, x, y, the speed, the time
    for (int width = 60; width <= 700; width += 7) {
      QTextLayout layout(text, form->ResultLabel->font());
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        for (const auto& [from, to] : spans)
          QVERIFY2(
              start <= from || start >= to,
              qPrintable(QStringLiteral("%1 px: «%2»").arg(width).arg(text.mid(from, to - from))));
      }
      layout.endLayout();
    }
  }

  // Zoomed in on one source, the report still draws every source and the whole area.
  void theReportShowsTheWholeCalculatedArea() {
    auto form = Open();
    form->resize(1000, 700);
    ThreeSourcesUnderAWestWind(*form);
    SetCell(*form, 1, mirtal::SourceColumn::kName, QStringLiteral("Котельная"));
    SetCell(*form, 1, mirtal::SourceColumn::kX, QStringLiteral("-600"));
    Calculate(*form);
    Wheel(*form->MapView, 6);
    const mirtal::MapLayout shown = form->MapView->Layout();
    QVERIFY(std::none_of(shown.texts.begin(), shown.texts.end(),
                         [](const auto& t) { return t.text == QStringLiteral("Котельная"); }));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karta.pdf"));
    form->ExportPdf(path);
    QVERIFY(errors_->Messages().isEmpty());
    QSKIP_WITHOUT_POPPLER();
    const QString text = mirtal::test::PdfText(path).simplified();
    // Once on the map, once in the list of sources.
    QCOMPARE(text.count(QStringLiteral("Котельная")), 2);
    QCOMPARE(text.count(QStringLiteral("Источник 3")), 2);
    QVERIFY(!text.contains(QStringLiteral("часть")));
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
