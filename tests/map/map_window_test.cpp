/*
 * Drives the concentration map window through its own widgets, as a user would, and checks what it
 * shows, saves and exports. Each test starts in a fresh program folder whose store holds the
 * second emissions, opens a window there, fills cells and fields, and presses "Рассчитать". The
 * request is checked first; a good one is written to karta.ini and calculated while the event loop
 * runs, and the outcome then feeds the map view, the result line, the maxima table and the
 * exports. Messages go to a recorder, so a test can compare them exactly or require that there
 * were none.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QTabWidget>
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
#include <sstream>
#include <memory>
#include <vector>

#include "core/numbers.h"
#include "map/contours.h"
#include "map/map_export.h"
#include "map/map_labels.h"
#include "map/map_picture.h"
#include "map/map_settings.h"
#include "map/map_window.h"
#include "map/pass_sources.h"
#include "map/plan_view.h"
#include "platform/string_grid.h"
#include "map/karta_command.h"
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

// A cell without an item reads as an empty text, so a wrong row or column shows up as a failed
// comparison and not as a null pointer.
QString Cell(const MapWindow& form, int row, int column) {
  const QTableWidgetItem* item = form.SourcesGrid->item(row, column);
  return item ? item->text() : QString();
}

// The item must exist already, so rows are added through the window's buttons first. Setting the
// text makes the table signal the change at once, and the tests rely on that: they read the
// message and the state of "Рассчитать" on the very next line.
void SetCell(MapWindow& form, int row, int column, const QString& text) {
  form.SourcesGrid->item(row, column)->setText(text);
}

// A source's emission of a pollutant, g/s, as the emission table holds it.
void SetEmission(MapWindow& form, int row, int pollutant, const QString& text) {
  // Column 0 of the emission table holds the source's name, so the pollutant's number from 1 to 8
  // is its column as it stands.
  form.EmissionsGrid->item(row, pollutant)->setText(text);
}

// Every emission of a source at once: `only` of `pollutant`, none of the others.
void EmitOnly(MapWindow& form, int row, int pollutant, const QString& only) {
  // The zeros matter as much as the figure: the first source starts with the emissions of the
  // store in all eight columns, and those left standing would add seven more pollutants to the
  // calculation.
  for (int p = 1; p <= 8; ++p) SetEmission(form, row, p, p == pollutant ? only : QStringLiteral("0"));
}

// A table's row as its cells read.
QStringList Row(const QTableWidget* grid, int row) {
  // The list has one text for each column, an empty one where there is no item, so two rows can be
  // compared whole and a missing cell does not shift the rest.
  QStringList cells;
  for (int c = 0; c < grid->columnCount(); ++c)
    cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
  return cells;
}

// A figure as the window shows it: four significant digits, then its unit after a no-break
// space, a word joiner after the unit's slash.
QString Shown(double v, const QString& unit) {
  // A copy, because replace() changes the text in place and the caller's unit is constant.
  QString u = unit;
  // A line may otherwise be broken after a slash, leaving "мг/" at the end of one line and "м³" on
  // the next. The joiner is invisible but counts in a comparison, so an expected text without it
  // does not match the label.
  u.replace(u'/', QStringLiteral("/\u2060"));
  return Q(mirtal::RoundedText(v, 4, ',')) + QChar(0x00A0) + u;
}

// Turns the wheel over the middle of the map by `steps` notches, forward zooming in.
void Wheel(mirtal::PlanView& view, int steps) {
  // The event is aimed at the middle of the viewport and carries the same point in global
  // coordinates, as a real wheel event does.
  const QPointF at = QRectF(view.viewport()->rect()).center();
  // Qt counts 120 units of angle to one notch of an ordinary wheel. All the notches go in one
  // event: 3 steps are a single turn of 360 units, and a negative count zooms out.
  QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers before it returns, so the caller may read the new placement straight away
  // without running the event loop.
  QApplication::sendEvent(view.viewport(), &event);
}

// Drags the map by `by` pixels with the left button, as a hand pans it.
void Drag(mirtal::PlanView& view, QPoint by) {
  // The drag starts at the middle of the viewport. A press that lands on a source's marker moves
  // that source instead of the map, so what lies at the middle matters to a caller that wants to
  // pan.
  const QPoint from = view.viewport()->rect().center();
  QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
  // The pointer goes in quarters, so the view sees a movement with the button held and not just a
  // press and a release far apart. For (-120, 80) it passes (-30, 20), (-60, 40) and (-90, 60)
  // before it reaches the end.
  for (int k = 1; k <= 4; ++k) QTest::mouseMove(view.viewport(), from + by * k / 4);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, from + by);
}

// Whether the frame of the view holds the whole of `plan` (metres).
bool Holds(const mirtal::MapLayout& layout, const mirtal::MapPlacement& placement,
           const QRectF& plan) {
  // The plan's y grows to the north and the painter's downwards, so the greater plan y, which
  // QRectF calls bottom(), gives the top of the painter's rectangle. For a plan of 700 by 457 m
  // the corners taken are (0, 457) and (700, 0). Taken the other way round, the rectangle would
  // have a negative height.
  const QRectF on(placement.ToPainter({plan.left(), plan.bottom()}),
                  placement.ToPainter({plan.right(), plan.top()}));
  return layout.inside.contains(on);
}

}  // namespace

// The test class of the window. Its three members are made anew before each test and for each row
// of a data table, so no file, message or current folder passes from one test to another. The
// helpers above the slots start a window and bring it to a known state; they leave it to the
// caller to check the messages and the outcome.
class ConcentrationMapWindowTest : public QObject {
  Q_OBJECT

 private:
  // The store and karta.ini of the running test live here. The other two members depend on the
  // folder or are used alongside it, so it is made before them and removed last.
  std::unique_ptr<ProgramFolder> folder_;
  // Collects the messages the window would show to the user. A test that presses "Рассчитать" on a
  // bad request compares this list whole, which also proves that one message came and not several.
  std::unique_ptr<ErrorRecorder> errors_;
  // Holds the program folder as the process's current folder while a test runs.
  std::unique_ptr<CurrentFolder> inFolder_;

  // A window in the program folder, where it finds the plan and its own file.
  std::unique_ptr<MapWindow> Open() {
    // What a test wants the window to find at its start, in the store or in karta.ini, has to be
    // written before this call. The caller owns the window, and as a local of the test it is gone
    // before cleanup() removes the folder it reads from. Two windows may be open at once; the
    // second reads the files afresh.
    auto form = std::make_unique<MapWindow>();
    form->Show();
    return form;
  }

  // Worked out at each call, since every test has a folder of its own. Whether the file exists is
  // itself something the tests check.
  QString MapFile() const { return Q((folder_->Path() / "karta.ini").string()); }

  // Presses "Рассчитать" and waits for the map.
  static void Calculate(MapWindow& form) {
    // The click starts the work and returns, and the wait runs the event loop so that the end of
    // the calculation can arrive, for two minutes at most. A refused request is not calculating at
    // all, so the wait ends at once: returning from here does not prove that there is a map, and
    // callers look at the messages or at the outcome.
    form.CalculateButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form.Calculating(), 120000);
  }

  // One wind, from the south at 2 m/s, over a grid of `step` with the levels given.
  static void SouthWind(MapWindow& form, const QString& step, const QString& levels) {
    // The fields are set by the program and not typed. Typing a direction or a speed picks the
    // matching button by itself, but these texts are set directly, so the buttons are checked here
    // as well.
    form.StepEdit->setText(step);
    form.LevelsEdit->setText(levels);
    form.OneDirectionButton->setChecked(true);
    // The direction is where the wind comes from, in degrees: 180 is a south wind, which carries
    // the plume to the north.
    form.DirectionEdit->setText(QStringLiteral("180"));
    form.OneSpeedButton->setChecked(true);
    form.SpeedEdit->setText(QStringLiteral("2"));
  }

  // A map so fine and with so many sources that it takes seconds on every core.
  // Twelve emitting sources over the plan, every half metre, every speed up to 50 m/s: a run
  // that takes seconds.
  static void MakeSlow(MapWindow& form) {
    // Half a metre over a plan of 524 by 457 m is already some 960 000 nodes before any margin,
    // still below the limit of 4 000 000, so the request is accepted and is merely long.
    form.StepEdit->setText(QStringLiteral("0,5"));
    form.UStarEdit->setText(QStringLiteral("50"));
    // Row 0 is there from the start with the emissions of the store, so eleven rows are added to
    // make twelve sources.
    for (int row = 1; row < 12; ++row) {
      form.AddSourceButton->click();
      // The sources run along a diagonal from (40, 35) to (440, 385), all within the plan, so they
      // do not widen the area to be calculated.
      SetCell(form, row, mirtal::SourceColumn::kX, QString::number(40 * row));
      SetCell(form, row, mirtal::SourceColumn::kY, QString::number(35 * row));
      // A source just added emits nothing. Without this figure it would not contribute to the
      // field and the run would be shorter.
      SetEmission(form, row, 1, QStringLiteral("0,0623"));
    }
  }

  // The field of the outcome that the window shows.
  static mirtal::FieldFacts ShownFacts(const MapWindow& form) {
    // Both the outcome and the shown field are dereferenced unchecked, so this may be called only
    // after a calculation that gave a map.
    return form.Outcome()->Facts(*form.ShownField());
  }

 private slots:
  void init() {
    // Any warning from Qt, such as one from a painter given a coordinate that is not a number,
    // fails the test. The setting lasts for one test function, which is why it is made here and
    // not once at the start.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    folder_ = std::make_unique<ProgramFolder>();
    errors_ = std::make_unique<ErrorRecorder>();
    // The window looks for its files in the current folder, so this has to be in force before a
    // test opens one.
    inFolder_ = std::make_unique<CurrentFolder>(folder_->Path());
    // The emission window's second emissions of the typical pass.
    const char* sec[] = {"0,623", "0,062", "0,011", "0,079", "0,063", "0,042", "0,002", "0,662"};
    // The array counts from 0 and the store's keys from 1, so "0,623", the first, goes under key
    // "1". These are the figures that a new window puts in its first source's row.
    for (int k = 0; k < 8; ++k) folder_->Write("Sec", std::to_string(k + 1), sec[k]);
  }

  void cleanup() {
    // The choosers that tests install capture the test's own locals by reference, and those are
    // gone by now. Clearing the chooser keeps a later export from calling into them.
    SetSavePathChooser({});
    // The folder is left before it is removed: Windows, for one, does not remove a folder that is
    // some process's current one. The order here is the reverse of the one in init().
    inFolder_.reset();
    errors_.reset();
    folder_.reset();
  }

  // Pins what a window shows when there is no karta.ini: the texts of each table and field, the
  // chosen wind, and the state of the buttons. The other tests lean on these values, for example
  // on the gas at 100 °C or the first source's place, so a changed default will be felt well
  // beyond this test.
  void hasItsDefaults() {
    auto form = Open();
    QCOMPARE(form->windowTitle(), QStringLiteral("Карта приземных концентраций"));
    QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Before a calculation, what is shown may be any pollutant, and the groups of the table.
    QCOMPARE(form->ShownBox->count(), 8);
    // The list follows the order of the pollutants, so pollutant p stands at index p - 1 and the
    // groups come after index 7.
    QCOMPARE(form->ShownBox->currentText(), QStringLiteral("пыль гипсовая"));
    QCOMPARE(form->ShownBox->itemText(7), QStringLiteral("углеводороды"));
    QVERIFY(!form->WithBackgroundBox->isChecked());
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
    // The place comes from the star's pixel, (262, 218) on a plan 457 pixels high at 1 m a pixel,
    // taken at the pixel's centre and with y measured from the bottom: 262 + 0,5 = 262,5 and 457 -
    // 218 - 0,5 = 238,5. The length, width and rotation are filled in although a stack does not
    // use them.
    QCOMPARE(Row(form->SourcesGrid, 0),
             (QStringList{"Источник 1", "точечный", "262,5", "238,5", "10", "0,5", "4", "100",
                          "20", "20", "0"}));
    QCOMPARE(form->SourcesGrid->horizontalHeaderItem(mirtal::SourceColumn::kTg)->text(),
             QStringLiteral("Tg, °C"));
    QCOMPARE(form->SourcesGrid->horizontalHeaderItem(mirtal::SourceColumn::kKind)->text(),
             QStringLiteral("Вид"));
    // The site's stack emits the whole site's second emissions, as its share of 100 % did.
    QCOMPARE(Row(form->EmissionsGrid, 0),
             (QStringList{"Источник 1", "0,623", "0,062", "0,011", "0,079", "0,063", "0,042",
                          "0,002", "0,662"}));
    QCOMPARE(form->EmissionsGrid->horizontalHeaderItem(7)->text(),
             QStringLiteral("абразивно-металлическая\nпыль, г/с"));
    // The columns are the pollutant's name, its ПДК and the background. Row 3 is the fourth
    // pollutant, because the rows count from 0.
    QCOMPARE(Row(form->BackgroundGrid, 3), (QStringList{"пыль металлическая", "0,04", "0"}));
    QCOMPARE(form->GroupsGrid->rowCount(), 0);
    QCOMPARE(form->InputTabs->count(), 5);
    QCOMPARE(form->InputTabs->tabText(4), QStringLiteral("Точки и зоны"));
    QCOMPARE(form->InputTabs->tabText(1), QStringLiteral("Выбросы, г/с"));
    QCOMPARE(form->MaximaGrid->RowCount(), 1);  // its headings alone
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
    // The defaults together with the store's emissions make a complete request, so a user can
    // calculate at once.
    QVERIFY(form->CalculateButton->isEnabled());
    QCOMPARE(form->CalculateButton->text(), QStringLiteral("Рассчитать"));
    QCOMPARE(form->ExportButton->text(), QStringLiteral("Экспорт…"));
    QCOMPARE(form->CloseButton->text(), QStringLiteral("Закрыть"));
    QVERIFY(!form->ProgressBar->isVisible());
    QVERIFY(!form->AbortButton->isVisible());
    // A missing file is reported quietly in the status line; the empty list of messages below
    // shows that it is not treated as an error.
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("Файла karta.ini нет: взяты значения по умолчанию."));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // Takes the whole path once, from the store's figures to the field, the isolines, the result
  // line and the saved file, and compares the field with a direct call of the calculation.
  void calculatesFromTheStoreAndWritesOnlyItsOwnFile() {
    auto form = Open();
    // Taken once the window is open and compared at the end, so any write to the store by the
    // calculation would show.
    const std::string store = folder_->StoreBytes();
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(form->Outcome().has_value());
    // The reference holds as long as no new calculation is started, and this test starts no other.
    const MapOutcome& outcome = *form->Outcome();
    // Every pollutant the stack emits, in one calculation.
    QCOMPARE(outcome.map.pollutants.size(), std::size_t{8});
    QCOMPARE(outcome.fields.size(), std::size_t{8});
    // The gypsum dust's field as the single-source map of the stack's 0,623 g/s gives it.
    const mirtal::MapGrid& grid = outcome.map.grid;
    // The same stack as in the table's first row, in the order X, Y, H, D, w0, Tg and emission.
    // The weather and the wind below are left at their own defaults, which therefore have to agree
    // with the window's default fields.
    const mirtal::MapSource source{262.5, 238.5, 10, 0.5, 4, 100, 0.623};
    const auto expected =
        mirtal::ComputeConcentrationMap({source}, mirtal::MapWeather{}, mirtal::MapWind{}, grid, 2);
    // The vectors are compared element by element with plain equality, without a tolerance: the
    // calculation of many pollutants at once has to give the very same doubles as the map of a
    // single source.
    QCOMPARE(outcome.map.pollutants[0].c.ToVector(), expected.c);
    QCOMPARE(outcome.map.pollutants[0].pdk, 0.15);
    QCOMPARE(outcome.levels.size(), std::size_t{8});
    // The levels are 0,05; 0,1; 0,2; 0,5; 1 and so on, so index 4 is the level of 1 ПДК.
    QVERIFY(!form->MapView->Levels()[4].lines.empty());  // 1 ПДК is reached
    QVERIFY(form->MapView->Levels()[4].onePdk);
    // The nodes lie row after row, nx to a row. The remainder of the division by nx is therefore
    // the column, which gives x, and the quotient is the row, which gives y.
    const mirtal::PlanPoint at{grid.X(static_cast<int>(expected.maxNode % grid.nx)),
                               grid.Y(static_cast<int>(expected.maxNode / grid.nx))};
    // Four significant digits of each figure, which the CSV has in full.
    QVERIFY2(
        form->ResultLabel->text().startsWith(
            QStringLiteral("«пыль гипсовая»: максимум %1 (%2), с фоном %1 (%2) в точке "
                           "x\u00A0=\u00A0%3, y\u00A0=\u00A0%4 при ветре %5° и %6. Расчёт занял ")
                .arg(Shown(expected.max, "мг/м³"), Shown(expected.max / 0.15, "ПДК"),
                     Shown(at.x, "м"), Shown(at.y, "м"),
                     Q(mirtal::RoundedText(mirtal::RoundScaled(10, expected.maxDirection), 4, ',')),
                     Shown(expected.maxSpeed, "м/с"))),
        qPrintable(form->ResultLabel->text()));
    // The expected line above is built with the program's own calculation, so a change in that
    // calculation would pass unseen there. This figure, written out by hand, would not follow it.
    QCOMPARE(Shown(expected.max, "мг/м³"), QStringLiteral("0,3785\u00A0мг/\u2060м³"));
    // The unit of the time closes the text, so no sentence about lines cut off by the edge of the
    // area follows it.
    QVERIFY(form->ResultLabel->text().endsWith(QStringLiteral("\u00A0с.")));  // every line closes
    QCOMPARE(folder_->StoreBytes(), store);
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Sources", "Count")),
             QStringLiteral("1"));
    // The emissions are kept by pollutant number from 1, so M8 is the last column of the emission
    // table.
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Source 1", "M8")),
             QStringLiteral("0,662"));
    // The levels are saved as the user wrote them, with decimal commas, and the line ends in a
    // carriage return and a line feed.
    QVERIFY(FileBytes(MapFile()).contains("Levels=0,05; 0,1; 0,2; 0,5; 1; 2; 5; 10\r\n"));
  }

  // A level so low that the grid stops widening at its node limit before the line closes.
  void aLineThatRunsIntoTheEdgeIsNamed() {
    // At a step of 50 m the permitted 4 000 000 nodes cover some 10 000 km², and the two lowest
    // levels still do not close within that. The level of 1 ПДК does, so the closing sentence
    // names two levels out of the three.
    auto form = Open();
    SouthWind(*form, QStringLiteral("50"), QStringLiteral("0,0001; 0,001; 1"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(form->Outcome()->map.grid.Nodes() <= 4e6);
    // The lower bound shows that the grid really grew up to its limit. Without it the test could
    // pass with a small grid that had stopped widening for some other reason.
    QVERIFY(form->Outcome()->map.grid.Nodes() > 3.9e6);
    QVERIFY2(form->ResultLabel->text().endsWith(
                 QStringLiteral("\u00A0с. Изолинии 0,0001; 0,001 ПДК доходят до края расчётной "
                                "области.")),
             qPrintable(form->ResultLabel->text()));
  }

  // With nothing emitted there is nothing to calculate, and the window says where the
  // emissions come from.
  void aMapOfNothingIsNotCalculated() {
    auto form = Open();
    // A figure of "0" for the chosen pollutant and zeros for the rest leave the single source
    // emitting nothing at all.
    EmitOnly(*form, 0, 1, QStringLiteral("0"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Ни один источник ничего не выбрасывает: введите выбросы, г/с, или "
                            "возьмите их кнопкой «Из расчёта выбросов»."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // A site without a pass yet has no emissions to start from.
    folder_->Write("Sec", "1", "");
    for (int p = 2; p <= 8; ++p) folder_->Write("Sec", std::to_string(p), "");
    // The first window stays as it is; the store is read again by this new one, whose row is
    // therefore filled from what stands there now.
    auto fresh = Open();
    // The first cell is the source's name, so it is cut off and the eight emissions are compared.
    QCOMPARE(Row(fresh->EmissionsGrid, 0).mid(1), QStringList(8, QStringLiteral("0")));
    QVERIFY(!fresh->CalculateButton->isEnabled());
    QVERIFY(fresh->CellMessageLabel->text().startsWith(QStringLiteral("Ни один источник")));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // Fills tables and fields in one window, calculates, and looks for the same texts in another.
  // The inner block destroys the first window before the second opens, so whatever the second
  // shows can have come from karta.ini alone.
  void keepsItsSettingsForTheNextRun() {
    {
      auto form = Open();
      form->AddSourceButton->click();
      SetCell(*form, 1, mirtal::SourceColumn::kName, QStringLiteral("Котельная"));
      SetCell(*form, 1, mirtal::SourceColumn::kKind, QStringLiteral("точечный холодный"));
      SetEmission(*form, 1, 3, QStringLiteral("0,35"));
      // Row 2 is the third pollutant and column 2 its background, the same pollutant that the
      // second source emits in column 3 of the emission table.
      form->BackgroundGrid->item(2, 2)->setText(QStringLiteral("0,012"));
      form->AddGroupButton->click();
      // The members are given by pollutant number from 1, separated by semicolons.
      form->GroupsGrid->item(0, mirtal::GroupColumn::kMembers)->setText(QStringLiteral("2; 3"));
      form->ShownBox->setCurrentIndex(2);
      form->OneDirectionButton->setChecked(true);
      form->DirectionEdit->setText(QStringLiteral("247,5"));
      form->StepEdit->setText(QStringLiteral("20"));
      form->LevelsEdit->setText(QStringLiteral("0,5; 1"));
      // The calculation is what has karta.ini written. Filling in cells does not save them, so
      // without this press the second window would open with the defaults.
      Calculate(*form);
      QVERIFY(errors_->Messages().isEmpty());
    }
    auto form = Open();
    // An empty status means that the file was found and that no entry of it had to be replaced by
    // a default.
    QCOMPARE(form->StatusLabel->text(), QString());
    QCOMPARE(form->ShownBox->currentText(), QStringLiteral("оксид азота"));
    // Indices 0 to 7 are the pollutants, so the first group stands at 8.
    QCOMPARE(form->ShownBox->itemText(8), QStringLiteral("группа «Группа 1»"));
    QCOMPARE(form->SourcesGrid->rowCount(), 2);
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kName), QStringLiteral("Котельная"));
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kKind), QStringLiteral("точечный холодный"));
    // The name in the emission table is not set by the test; it follows the name in the table of
    // sources.
    QCOMPARE(Row(form->EmissionsGrid, 1),
             (QStringList{"Котельная", "0", "0", "0,35", "0", "0", "0", "0", "0"}));
    QCOMPARE(form->BackgroundGrid->item(2, 2)->text(), QStringLiteral("0,012"));
    QCOMPARE(Row(form->GroupsGrid, 0), (QStringList{"Группа 1", "2; 3"}));
    QVERIFY(form->OneDirectionButton->isChecked());
    QCOMPARE(form->DirectionEdit->text(), QStringLiteral("247,5"));
    QCOMPARE(form->StepEdit->text(), QStringLiteral("20"));
    QCOMPARE(form->LevelsEdit->text(), QStringLiteral("0,5; 1"));
  }

  // Sources kept in the file so far apart that the doubles cannot span them: the window
  // opens and paints its map blank, with no text at a place that is not a number.
  void sourcesBeyondDrawingLeaveTheMapBlank() {
    mirtal::MapSettings m = mirtal::DefaultMapSettings(262, 218, 524, 457);
    // The emission is set before the source is copied, so that both sources emit.
    m.request.sources[0].M[1] = 0.1;
    m.request.sources.push_back(m.request.sources[0]);
    // Each coordinate is a finite double, but the distance between the two, 2E308, lies beyond the
    // largest double and becomes infinite. Any scale or place worked out from it is no longer a
    // usable number.
    m.request.sources[0].X = 1e308;
    m.request.sources[1].X = -1e308;
    // The settings are written directly, because the window itself refuses a coordinate beyond 100
    // 000 m and would not save these.
    mirtal::WriteMapSettings(MapFile().toStdString(), m);
    auto form = Open();
    QCOMPARE(form->SourcesGrid->rowCount(), 2);
    QImage image(form->MapView->viewport()->size(), QImage::Format_RGB32);
    // Rendering into an image runs the real painting code now, without waiting for a paint event.
    // A complaint of the painter about its coordinates would fail the test through the setting in
    // init().
    form->MapView->viewport()->render(&image);
    QVERIFY(form->MapView->Layout().texts.empty());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void aDamagedFileGivesTheDefaults() {
    // Binary mode keeps the line ends as they are written here. The stream is a temporary, closed
    // at the end of the statement, so the file is complete before the window opens. The scale is
    // five single-byte Cyrillic letters, which the message quotes as «много».
    std::ofstream(MapFile().toStdString(), std::ios::binary)
        << "[Plan]\r\nScale=\xEC\xED\xEE\xE3\xEE\r\n";
    auto form = Open();
    // The message names the first three faulty entries and counts the rest, so its length stays
    // bounded even when nearly the whole file is missing.
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("Файл karta.ini повреждён (запись Scale (масштаб плана): «много» — не "
                            "число; нет записи StarX (центр плана x); нет записи StarY (центр "
                            "плана y) и ещё 11): для них взяты значения по умолчанию."));
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
    QCOMPARE(form->StepEdit->text(), QStringLiteral("5"));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // The file of shares as the program saved the value of the report, with one source row
  // damaged besides: only the two entries are lost, the shares become emissions, the file is
  // saved in its new form at once, and the window can calculate.
  void aDamagedEntryCostsOnlyItself() {
    // StarX has the largest double rounded to 15 digits. The rounding went upwards, past the
    // largest double, so the text no longer reads as a number. Source 2 has three values where the
    // others have eight.
    std::ofstream(MapFile().toStdString(), std::ios::binary)
        << "[Plan]\r\nScale=1\r\nStarX=1,79769313486232E308\r\nStarY=100\r\n"
           "[Map]\r\nPollutant=2\r\nTv=25\r\nA=160\r\nEta=1\r\nF=1\r\nDirection=180\r\n"
           "Speed=2\r\nUStar=7\r\nStep=20\r\nLevels=0,5; 1\r\n"
           "[Sources]\r\nCount=3\r\n1=100; 200; 10; 0,5; 4; 100; 60; \xD6\xE5\xF5\r\n"
           "2=1; 2; 3\r\n3=300; 100; 20; 1; 5; 80; 40; \xD1\xEA\xEB\xE0\xE4\r\n";
    auto form = Open();
    // The two faults and the change of form are reported in one text: the entry that took a
    // default, the source that was skipped, and the shares turned into emissions.
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("Файл karta.ini повреждён (запись StarX (центр плана x): "
                            "«1,79769313486232E308» — не число; запись источника 2 неполна): "
                            "повреждённые источники пропущены, для остальных записей взяты "
                            "значения по умолчанию. Файл karta.ini прежнего вида: доли "
                            "источников пересчитаны в выбросы, г/с (M = доля × секундный "
                            "выброс вещества); файл сохранён в новом виде."));
    // The skipped source leaves no gap: the third one of the old file is kept as "Source 2" in the
    // new one. That it can be read here, before any calculation, shows that the file was saved
    // while opening.
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Source 2", "Name")),
             QStringLiteral("Склад"));
    QCOMPARE(form->StarXEdit->text(), QStringLiteral("262"));
    QCOMPARE(form->StarYEdit->text(), QStringLiteral("100"));
    QCOMPARE(form->SourcesGrid->rowCount(), 2);
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kName), QStringLiteral("Цех"));
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kName), QStringLiteral("Склад"));
    // 40 % of each pollutant's second emission.
    QCOMPARE(Row(form->EmissionsGrid, 1),
             (QStringList{"Склад", "0,2492", "0,0248", "0,0044", "0,0316", "0,0252", "0,0168",
                          "0,0008", "0,2648"}));
    QCOMPARE(form->TvEdit->text(), QStringLiteral("25"));
    QCOMPARE(form->StepEdit->text(), QStringLiteral("20"));
    // The file counts pollutants from 1 and the list from 0, so Pollutant=2 is index 1.
    QCOMPARE(form->ShownBox->currentIndex(), 1);
    QVERIFY(form->CalculateButton->isEnabled());
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QVERIFY(form->Outcome().has_value());
    // The next start finds the file whole again.
    auto again = Open();
    // Nothing is reported this time, so neither the damage nor the old form survived the saving.
    QCOMPARE(again->StatusLabel->text(), QString());
    QCOMPARE(again->SourcesGrid->rowCount(), 2);
  }

  // Goes from a wrong cell to a right one and back in both tables, with the text set in one go and
  // typed key by key, and watches the message and "Рассчитать" change together.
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
    // The message counts rows from 1, as the user sees them, and names the column by its heading:
    // index 1 is "Строка 2".
    SetEmission(*form, 1, 4, QStringLiteral("-3"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 2, «пыль металлическая, г/с»: должно быть от 0 до 10000."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // Checked at each keystroke, before the cell is left.
    form->InputTabs->setCurrentIndex(1);
    form->EmissionsGrid->editItem(form->EmissionsGrid->item(1, 4));
    // The editor of an open cell is a child of the table's viewport, not of the table or of the
    // item, so that is where it is looked for.
    auto* editor = form->EmissionsGrid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The whole text is selected so that the typed "4" replaces "-3" and is not added to it.
    SelectAll(editor);
    QTest::keyClicks(editor, QStringLiteral("4"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    // The cell has not been left, and the item still holds its old text. The message about "4x"
    // can come only from watching the editor itself.
    QTest::keyClicks(editor, QStringLiteral("x"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 2, «пыль металлическая, г/с»: «4x» — не число."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // One character goes and "4" remains, a good figure again.
    QTest::keyClick(editor, Qt::Key_Backspace);
    QVERIFY(form->CalculateButton->isEnabled());
    // The button removes the source of the current row, so the row has to be chosen first. The
    // emission editor of that row has not been committed when the row goes.
    form->SourcesGrid->setCurrentCell(1, 0);
    form->RemoveSourceButton->click();
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
    QVERIFY(form->CalculateButton->isEnabled());
    QVERIFY(errors_->Messages().isEmpty());
  }

  // Each row gives the object name of a field, a text to put in it and the exact message expected
  // when "Рассчитать" is pressed. The other fields keep their defaults, so the message can only be
  // about the one that was changed.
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
    // A number that a double can hold but that is far outside the range: the bound has to be
    // checked before any arithmetic is done with it.
    QTest::newRow("air of -1E308") << "TvEdit"
                                   << "-1E308"
                                   << "Температура воздуха Tv должна быть от -60 до 60 °C.";
    QTest::newRow("no stratification") << "AEdit"
                                       << "0"
                                       << "Коэффициент стратификации A должен быть от 100 до 300.";
    // The range of F is open at its upper end: 1 is allowed, 5 itself is not, and the wording of
    // the message says so.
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
    // The step is within its own range, so it is the number of nodes that refuses it: nearly four
    // times the 4 000 000 allowed. The message gives that number, which lets the user judge how
    // much coarser the step must be.
    QTest::newRow("step too fine") << "StepEdit"
                                   << "0,2"
                                   << "Шаг сетки 0,2 м слишком мелкий: узлов было бы 15760646, а "
                                      "допускается не более 4000000.";
    // A side of 524 m would have some 5E302 steps, and the product of two such sides is beyond a
    // double. The number of nodes is then reported as more than 1E15 and not as a figure.
    QTest::newRow("step beyond counting")
        << "StepEdit"
        << "1E-300"
        << "Шаг сетки 1E-300 м слишком мелкий: узлов было бы больше 1E15, а допускается не более "
           "4000000.";
    QTest::newRow("u* of a storm") << "UStarEdit"
                                   << "60"
                                   << "Скорость u* должна быть от 0,5 до 50 м/с.";
    // A list of nothing but blanks counts as empty and is not reported as a level that is not a
    // number.
    QTest::newRow("no levels") << "LevelsEdit"
                               << " "
                               << "Уровни изолиний: список пуст.";
    // The message names the first pair out of order. 0,1 and 1 rise, then 0,5 comes after 1.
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
    // The value lies well within 0 to 10000, so the number of digits alone refuses it. A decimal
    // number of up to 15 significant digits survives the way into a double and back into text; one
    // of 17 digits may come back different.
    QTest::newRow("star of 17 digits") << "StarYEdit"
                                       << "218,00000000000003"
                                       << "Центр плана y: в числе больше 15 значащих цифр.";
  }

  void badInput() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    auto form = Open();
    // The text is set by the program and not typed, so the check made while typing does not run
    // and the button stays enabled. The press itself has to refuse the request.
    form->findChild<QLineEdit*>(field)->setText(text);
    form->CalculateButton->click();
    // The whole list is compared, so a second message about the same field would fail as well.
    QCOMPARE(errors_->Messages(), QStringList{message});
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
    QVERIFY(!QFile::exists(MapFile()));  // nothing is kept of a request that was refused
  }

  // A pollutant emitted without a ПДК in the store is named as its cell is, and again on
  // "Рассчитать" when the store loses it after the window read it.
  void aPdkOfNothingIsRefused() {
    // The first source emits this pollutant by default, so its ПДК is needed from the start. The
    // table of backgrounds shows a ПДК of 0 in the same way as one that is missing.
    folder_->Write("PDK", "1", "0");
    auto form = Open();
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «пыль гипсовая, г/с»: ПДК вещества «пыль гипсовая» в файле "
                            "ridazoVI.ini — 0 мг/м³, а должна быть больше 0."));
    QVERIFY(!form->CalculateButton->isEnabled());
    QCOMPARE(form->BackgroundGrid->item(0, 1)->text(), QStringLiteral("нет"));
    // With nothing of that pollutant emitted its ПДК is no longer needed, and the request becomes
    // a good one although the store has not changed.
    SetEmission(*form, 0, 1, QStringLiteral("0"));
    QVERIFY(form->CalculateButton->isEnabled());
    // The window has read this ПДК already and shows no fault, so the button is enabled. The
    // refusal below proves that the press reads the store again and does not trust the earlier
    // reading.
    folder_->Write("PDK", "6", "");
    form->CalculateButton->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("Строка 1, «пыль цемента, г/с»: ПДК вещества «пыль "
                                        "цемента» в файле ridazoVI.ini нет.")});
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
    // The table of backgrounds is brought up to date by that second reading too.
    QCOMPARE(form->BackgroundGrid->item(5, 1)->text(), QStringLiteral("нет"));
  }

  // A fixed speed counts only while its button is chosen. The test sees the same text refused,
  // then ignored, then refused again, once through typing and once through the press.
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
    // A click on a disabled button does nothing in Qt. Enabling it by hand makes sure that the
    // press reaches the window's own check.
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
    // The zero before the comma is not a significant digit, and 17 remain after it. The direction
    // itself would be acceptable, so the digits alone are at fault.
    QTest::newRow("direction of 17 digits")
        << "DirectionEdit"
        << "0,30000000000000004"
        << "Направление ветра: в числе больше 15 значащих цифр.";
    // Typing here also picks the fixed speed. Without that the field would take no part in the
    // request and no message would come.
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
    // The default is kept so that it can be typed back. The second half of the test shows that the
    // message goes away as readily as it came.
    const QString before = edit->text();
    SelectAll(edit);
    QTest::keyClicks(edit, text);
    QCOMPARE(form->CellMessageLabel->text(), message);
    QVERIFY(!form->CalculateButton->isEnabled());
    SelectAll(edit);
    QTest::keyClicks(edit, before);
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    // Checking while typing writes nothing: karta.ini does not appear until a request has been
    // accepted.
    QVERIFY(!QFile::exists(MapFile()));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // The gas is compared with the air while either is typed, not only on "Рассчитать".
  void aGasColderThanTheAirIsNamedWhileTyping() {
    auto form = Open();
    SelectAll(form->TvEdit);
    // The gas of the first source is at 100 °C, so air at 45 °C is accepted and the cell below is
    // the first fault.
    QTest::keyClicks(form->TvEdit, QStringLiteral("45"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    form->SourcesGrid->editItem(form->SourcesGrid->item(0, mirtal::SourceColumn::kTg));
    auto* editor = form->SourcesGrid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    SelectAll(editor);
    // 40 °C is a fair gas temperature by itself; it is wrong only against the air of 45 °C. The
    // message names the cell and quotes the air it was compared with.
    QTest::keyClicks(editor, QStringLiteral("40"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 45 °C); "
                            "источник без перегрева — «точечный холодный»."));
    QVERIFY(!form->CalculateButton->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return);  // committed once the events are through
    QTRY_COMPARE(Cell(*form, 0, mirtal::SourceColumn::kTg), QStringLiteral("40"));
    QVERIFY(!form->CalculateButton->isEnabled());
    // Cooler air puts it right.
    SelectAll(form->TvEdit);
    // While the air is typed the gas stays at 40 °C. "3" makes the air 3 °C, and the fault
    // disappears.
    QTest::keyClicks(form->TvEdit, QStringLiteral("3"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    // Nothing is selected here, so the keys are added to the "3" and the air becomes 39,5 °C,
    // still half a degree cooler than the gas.
    QTest::keyClicks(form->TvEdit, QStringLiteral("9,5"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    SelectAll(form->TvEdit);
    // Equal temperatures are refused as well: the gas has to be strictly warmer than the air.
    QTest::keyClicks(form->TvEdit, QStringLiteral("40"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «Tg, °C»: газ должен быть теплее воздуха (Tv = 40 °C); "
                            "источник без перегрева — «точечный холодный»."));
    // A vent's gas is not compared.
    SetCell(*form, 0, mirtal::SourceColumn::kKind, QStringLiteral("точечный холодный"));
    QCOMPARE(form->CellMessageLabel->text(), QString());
    SetCell(*form, 0, mirtal::SourceColumn::kKind, QStringLiteral("точечный"));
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
    // The field is given the focus so that its editing can be finished with the Return key, which
    // is when the direction is rewritten.
    form->DirectionEdit->setFocus();
    SelectAll(form->DirectionEdit);
    QTest::keyClicks(form->DirectionEdit, QStringLiteral("400"));
    QVERIFY(form->OneDirectionButton->isChecked());
    QCOMPARE(form->CellMessageLabel->text(), QString());
    // 400 - 360 = 40. While it was being typed the text was left alone, since rewriting it under
    // the user's hands would get in the way of the next key.
    QTest::keyClick(form->DirectionEdit, Qt::Key_Return);
    QCOMPARE(form->DirectionEdit->text(), QStringLiteral("40"));
    // -450 + 2 · 360 = 270. This text is set by the program and its editing is not finished by a
    // key, so it is the calculation that has to bring it into range.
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
    // The request that was calculated had the reduced direction too, and not merely the text in
    // the field.
    QCOMPARE(form->Outcome()->map.pollutants[0].maximum.direction, 270.0);
  }

  // Names lose the blanks around them as the window reads them, in the table and the file.
  void namesAreTrimmedAsTheWindowReadsThem() {
    auto form = Open();
    // The two blanks inside the name stay; only those at its ends are removed.
    SetCell(*form, 0, mirtal::SourceColumn::kName, QStringLiteral("  Котельная  №2 "));
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kName), QStringLiteral("Котельная  №2"));
    form->AddSourceButton->click();
    form->SourcesGrid->editItem(form->SourcesGrid->item(1, mirtal::SourceColumn::kName));
    auto* editor = form->SourcesGrid->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The cell is given its text through its editor this time, and Return commits it. The commit
    // comes through the event loop, hence the wait on the next line.
    editor->setText(QStringLiteral(" Цех "));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(Cell(*form, 1, mirtal::SourceColumn::kName), QStringLiteral("Цех"));
    // Whatever stands in a cell set without its signal is read the same way.
    {
      // With the table's signals blocked the window does not hear of the change and cannot trim
      // the cell. What it reads from the cells afterwards has to be trimmed in its own right.
      const QSignalBlocker block(form->SourcesGrid);
      SetCell(*form, 1, mirtal::SourceColumn::kName, QStringLiteral("\tЦех\t"));
    }
    QCOMPARE(form->SettingsInFields().request.sources[1].name, std::string("Цех"));
    form->StepEdit->setText(QStringLiteral("20"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    // The file is checked apart from the table, since the next window would show a trimmed name
    // even if the blanks had been saved and were removed on reading.
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Source 1", "Name")),
             QStringLiteral("Котельная  №2"));
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Source 2", "Name")),
             QStringLiteral("Цех"));
    // The emission table names its rows as the sources are named.
    QCOMPARE(form->EmissionsGrid->item(0, 0)->text(), QStringLiteral("Котельная  №2"));
    auto again = Open();
    QCOMPARE(Cell(*again, 0, mirtal::SourceColumn::kName), QStringLiteral("Котельная  №2"));
    QCOMPARE(Cell(*again, 1, mirtal::SourceColumn::kName), QStringLiteral("Цех"));
  }

  // What the window says uses the user's words, not the store's: no section names.
  void itsTextsAreInPlainRussian() {
    auto form = Open();
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("EmissionNote"))->text(),
             QStringLiteral("Секундный выброс M каждого вещества, г/с, по строкам источников; "
                            "рассчитываются вещества с выбросом."));
    // The last two are stems, so they match in any case ending. "PDK" is in Latin letters and does
    // not match the «ПДК» that the window rightly shows.
    const QStringList internal{QStringLiteral("Sec"), QStringLiteral("God"), QStringLiteral("PDK"),
                               QStringLiteral("хранилищ"), QStringLiteral("раздел")};
    QStringList texts;
    // Labels, buttons, tooltips, column headings and tab titles are all gathered from the live
    // window, so a widget added later is covered without a change here.
    for (const QLabel* label : form->findChildren<QLabel*>()) texts << label->text();
    for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
      texts << button->text();
    for (const QWidget* widget : form->findChildren<QWidget*>()) texts << widget->toolTip();
    for (const QTableWidget* grid : form->findChildren<QTableWidget*>())
      for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->horizontalHeaderItem(c)) texts << grid->horizontalHeaderItem(c)->text();
    for (int k = 0; k < form->InputTabs->count(); ++k) texts << form->InputTabs->tabText(k);
    // This guards the gathering itself. With an empty list the loops below would pass without
    // having looked at anything.
    QCOMPARE(texts.filter(QStringLiteral("Из расчёта выбросов")).size(), 1);
    for (const QString& text : texts)
      for (const QString& word : internal) QVERIFY2(!text.contains(word), qPrintable(text));
  }

  // Without a pass, the table cannot be filled from one: the button says what to do first.
  void fromThePassBeforeOne() {
    auto form = Open();
    // No reader of the pass has been set at this point, and the window has to answer in the same
    // way as it does for a reader that has nothing to give.
    form->FromPassButton->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("Сначала рассчитайте все 18 источников в окне «Расчет "
                                        "источников выделения ЗВ»: таблица заполняется выбросами "
                                        "последнего полного расчёта.")});
    // Cleared so that the count below concerns the second press alone.
    errors_->Clear();
    form->SetPassReader([] { return std::optional<mirtal::PassEmissions>(); });
    form->FromPassButton->click();
    QCOMPARE(errors_->Messages().size(), 1);
    // The table keeps the row it had; a press that finds no pass does not empty it.
    QCOMPARE(form->SourcesGrid->rowCount(), 1);
  }

  // After a pass, the 18 sources with their titles, their kinds and what each emits, at the
  // plan's star until they are moved.
  void fromThePassAfterOne() {
    mirtal::PassEmissions pass;
    for (int n = 1; n <= 18; ++n) {
      mirtal::PollutantValues second;
      // Source n emits one pollutant only, number 1 + n mod 8: source 1 emits the second, source 7
      // the eighth and source 8 the first. Eighteen sources thus cover all eight pollutants, which
      // the calculation at the end depends on.
      second[1 + n % 8] = n / 1000.0;
      pass.second.push_back(second);
      pass.names.push_back("Источник №" + std::to_string(n) + ". Процесс " + std::to_string(n));
    }
    auto form = Open();
    // The reader captures the pass by reference. The pass is declared before the window and so
    // outlives it.
    form->SetPassReader([&] { return std::optional<mirtal::PassEmissions>(pass); });
    // The star is moved before the press, so the places in the table show that the current fields
    // are used and not the defaults.
    form->StarXEdit->setText(QStringLiteral("100"));
    form->StarYEdit->setText(QStringLiteral("56"));
    form->FromPassButton->click();
    QVERIFY(errors_->Messages().isEmpty());
    QCOMPARE(form->SourcesGrid->rowCount(), 18);
    QCOMPARE(form->EmissionsGrid->rowCount(), 18);
    for (int n = 1; n <= 18; ++n) {
      const int row = n - 1;
      const QString at = QString::number(n);
      QCOMPARE(Cell(*form, row, mirtal::SourceColumn::kName), Q(pass.names[row]));
      QCOMPARE(Cell(*form, row, mirtal::SourceColumn::kKind),
               Q(mirtal::KindName(mirtal::PassSourceKind(n))));
      // The star's pixel, 100 and 56 from the top of the 457 pixels.
      QCOMPARE(Cell(*form, row, mirtal::SourceColumn::kX), QStringLiteral("100,5"));
      QCOMPARE(Cell(*form, row, mirtal::SourceColumn::kY), QStringLiteral("400,5"));
      QCOMPARE(form->EmissionsGrid->item(row, 0)->text(), Q(pass.names[row]));
      // The column equals the pollutant's number, so the index is the one used when the pass was
      // made.
      QCOMPARE(form->EmissionsGrid->item(row, 1 + n % 8)->text(),
               Q(mirtal::NumberText(n / 1000.0, ',')));
    }
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kKind), QStringLiteral("площадной"));
    QCOMPARE(Cell(*form, 2, mirtal::SourceColumn::kKind), QStringLiteral("точечный холодный"));
    QCOMPARE(Cell(*form, 8, mirtal::SourceColumn::kKind), QStringLiteral("точечный"));
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kLength), QStringLiteral("20"));
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kH), QStringLiteral("2"));
    // The kinds can be changed, and the sources moved; the plan marks them all.
    SetCell(*form, 0, mirtal::SourceColumn::kKind, QStringLiteral("точечный холодный"));
    // An area uses no diameter and no speed, but a cold point does, so both are given along with
    // the new kind to make the row a good one.
    SetCell(*form, 0, mirtal::SourceColumn::kD, QStringLiteral("0,4"));
    SetCell(*form, 0, mirtal::SourceColumn::kW0, QStringLiteral("5"));
    SetCell(*form, 0, mirtal::SourceColumn::kX, QStringLiteral("50"));
    QCOMPARE(form->MapView->Picture().sources.size(), std::size_t{18});
    QCOMPARE(form->MapView->Picture().sources[0].X, 50.0);
    QCOMPARE(form->MapView->Picture().sources[0].kind, mirtal::SourceKind::kColdPoint);
    QCOMPARE(form->CellMessageLabel->text(), QString());
    // A coarse step keeps the run short; what is checked is which pollutants are calculated, not
    // their figures.
    form->StepEdit->setText(QStringLiteral("25"));
    Calculate(*form);
    QVERIFY2(errors_->Messages().isEmpty(), qPrintable(errors_->Messages().join(u'\n')));
    // A pollutant that no source emits is not calculated. All eight are there because the eighteen
    // sources emit all eight between them.
    QCOMPARE(form->Outcome()->map.pollutants.size(), std::size_t{8});
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Source 18", "Kind")),
             QStringLiteral("точечный холодный"));
  }

  // A coordinate that once overflowed inside the calculation is refused as it is typed.
  void aSourceBeyondTheGridLimitIsRefusedAsItIsTyped() {
    auto form = Open();
    // Far beyond the bound of 100 000 m, and large enough that its square, 1E400, cannot be held
    // in a double.
    SetCell(*form, 0, mirtal::SourceColumn::kX, QStringLiteral("1E200"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «X, м»: должно быть от -100000 до 100000."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // The other end is bounded too: a coordinate is either 0 or at least a millimetre in size.
    // 1E-300 is neither.
    SetCell(*form, 0, mirtal::SourceColumn::kX, QStringLiteral("1E-300"));
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «X, м»: должно быть 0 или по модулю не меньше 0,001."));
    QVERIFY(!form->CalculateButton->isEnabled());
    QVERIFY(errors_->Messages().isEmpty());
  }

  // A second emission in the store so large that a field would overflow is an emission the
  // table bounds, named before any calculation.
  void anEmissionThatWouldOverflowIsRefusedAsItsCellIs() {
    // Written before the window opens, so the figure reaches the emission table through the store
    // and not through a cell that was typed.
    folder_->Write("Sec", "1", "1E307");
    auto form = Open();
    QCOMPARE(form->CellMessageLabel->text(),
             QStringLiteral("Строка 1, «пыль гипсовая, г/с»: должно быть от 0 до 10000."));
    QVERIFY(!form->CalculateButton->isEnabled());
    // The button is disabled by the fault in the table; it is enabled by hand to show that the
    // press refuses the request on its own account.
    form->CalculateButton->setEnabled(true);
    form->CalculateButton->click();
    QCOMPARE(errors_->Messages(),
             QStringList{QStringLiteral("Строка 1, «пыль гипсовая, г/с»: должно быть от 0 до "
                                        "10000.")});
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
  }

  void aLongCalculationCanBeStopped() {
    auto form = Open();
    MakeSlow(*form);
    form->CalculateButton->click();
    // True straight after the click, before the event loop has run. The button is disabled at the
    // same moment, so a second calculation cannot be started on top of the first.
    QVERIFY(form->Calculating());
    QVERIFY(!form->CalculateButton->isEnabled());
    // The bar may appear a while after the start, so it is waited for. The run must still be going
    // when it does, which is what the slow request is for.
    QTRY_VERIFY_WITH_TIMEOUT(form->ProgressBar->isVisible(), 10000);
    QVERIFY(form->AbortButton->isVisible());
    QCOMPARE(form->AbortButton->text(), QStringLiteral("Прервать"));
    form->AbortButton->click();
    // Stopping is a request too: the click returns, and the calculation ends at some later moment.
    // The end is waited for before anything else is looked at.
    QTRY_VERIFY_WITH_TIMEOUT(!form->Calculating(), 30000);
    QCOMPARE(form->ResultLabel->text(), QStringLiteral("Расчёт прерван."));
    // There was no map before this run, and a stopped run leaves none: no part of a field is
    // shown.
    QVERIFY(!form->Outcome());
    QVERIFY(!form->ProgressBar->isVisible());
    QVERIFY(form->CalculateButton->isEnabled());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void aStoppedCalculationKeepsTheMapBefore() {
    auto form = Open();
    Calculate(*form);
    // A copy of the figures. Comparing a pointer or a reference into the outcome with itself would
    // prove nothing about what happened to the figures.
    const std::vector<double> before = form->Outcome()->map.pollutants[0].c.ToVector();
    const QString result = form->ResultLabel->text();
    // The fields and the table now describe another request than the one on the map. The map, its
    // levels and its figures have to stay with the old one.
    MakeSlow(*form);
    form->CalculateButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(form->ProgressBar->isVisible(), 10000);
    form->AbortButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!form->Calculating(), 30000);
    QCOMPARE(form->Outcome()->map.pollutants[0].c.ToVector(), before);
    // The old result is repeated word for word after the notice, so the text always belongs to the
    // map that is seen.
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
    // Checked at once and without a wait: when the click on "Закрыть" returns, the calculation has
    // already come to its end.
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
    QVERIFY(errors_->Messages().isEmpty());
  }

  void hoveringShowsTheConcentration() {
    auto form = Open();
    // 0,03 mg/m³ against the ПДК of 0,15 is a background of 0,2, which comes back below in the
    // share of the group.
    form->BackgroundGrid->item(0, 2)->setText(QStringLiteral("0,03"));
    form->AddGroupButton->click();
    form->GroupsGrid->item(0, mirtal::GroupColumn::kMembers)->setText(QStringLiteral("1; 4"));
    Calculate(*form);
    QWidget* area = form->MapView->viewport();
    const QPoint middle = area->rect().center();
    QTest::mouseMove(area, middle);
    // The scene has its y downwards, so the plan's y is the scene's with its sign changed. This is
    // why plan.y() is negated wherever it is used below.
    const QPointF plan = form->MapView->mapToScene(middle);
    const mirtal::FieldFacts f = ShownFacts(*form);
    // The value between the nodes, as the status line has to give it. The optional is dereferenced
    // directly because the middle of the view lies within the calculated area.
    const double c = *mirtal::FieldAt(form->Outcome()->map.grid, f.values, plan.x(), -plan.y());
    // Zero would make the comparison below nearly empty, since a wrong place upwind would also
    // give zero.
    QVERIFY(c > 0);
    // The place to a tenth of a metre, the concentration and its share of the ПДК, without
    // and with the background.
    QCOMPARE(form->StatusLabel->text(),
             QStringLiteral("x\u00A0=\u00A0%1, y\u00A0=\u00A0%2: %3 (%4), с фоном %5 (%6)")
                 .arg(Shown(mirtal::RoundScaled(10, plan.x()), "м"),
                      Shown(mirtal::RoundScaled(10, -plan.y()), "м"), Shown(c, "мг/м³"),
                      Shown(c / 0.15, "ПДК"), Shown(c + 0.03, "мг/м³"),
                      Shown((c + 0.03) / 0.15, "ПДК")));
    // A group's share, without and with its members' background.
    form->ShownBox->setCurrentIndex(form->ShownBox->count() - 1);
    // The pointer is moved by one pixel so that there is a new movement to react to. The y is
    // therefore read again for the new point, while x stays the same.
    QTest::mouseMove(area, middle + QPoint(0, 1));
    const mirtal::FieldFacts g = ShownFacts(*form);
    const double share = *mirtal::FieldAt(form->Outcome()->map.grid, g.values, plan.x(),
                                          -form->MapView->mapToScene(middle + QPoint(0, 1)).y());
    QVERIFY2(form->StatusLabel->text().endsWith(
                 QStringLiteral(": %1, с фоном %2")
                     .arg(Shown(share, "ПДК"), Shown(share + 0.03 / 0.15, "ПДК"))),
             qPrintable(form->StatusLabel->text()));
    // Off the calculated area there is only the place.
    form->MapView->centerOn(1e6, 0);
    QTest::mouseMove(area, middle + QPoint(1, 0));
    // The colon stands between the place and the concentration, so a text without one holds the
    // place alone.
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
    const mirtal::MapGrid& grid = form->Outcome()->map.grid;
    // 524 / 100 rounds up to 6 steps, with two more on each side that makes 10, and 10 steps have
    // 11 nodes. The other way 457 / 100 rounds up to 5, and the same count gives 10 nodes.
    QCOMPARE(grid.nx, 6 + 4 + 1);  // 524 m in whole 100 m steps and two steps each side
    QCOMPARE(grid.ny, 5 + 4 + 1);
    QTemporaryDir dir;
    // The name has no extension. The chosen filter has to decide the kind of file, and the window
    // has to add ".csv" itself.
    const QString path = dir.filePath(QStringLiteral("setka"));
    SetSavePathChooser([&](QWidget*, const QString& suggested, const QString& filters,
                           QString* filter) {
      // The checks of QtTest leave the function with a bare return, which a function that gives
      // back a path cannot have. They are therefore put into an inner function without a result.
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
    // The byte order mark comes first, then the headings. The first node is two steps outside the
    // plan, at (-200, -200), and with a south wind it lies upwind, so its figures are plain zeros.
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBFx;y;c_mg_m3;c_pdk\r\n-200;-200;0;0\r\n-100;-200;0;0\r\n"));
    // One line of headings and 11 · 10 nodes, the last line ended like the others. The next check
    // finds no line feed that stands without its carriage return.
    QCOMPARE(bytes.count("\r\n"), 1 + 11 * 10);
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes, QByteArray::fromStdString(mirtal::MapCsv(
                        grid, form->Outcome()->map.pollutants[0].c.span(), 0.15)));
    // A node north of the source, downwind, holds the plume's figures.
    const double c = form->Outcome()->map.pollutants[0].c[static_cast<std::size_t>(5 + 2) * 11 + 3 + 2];
    QVERIFY(c > 0);
    QVERIFY(
        bytes.contains(QStringLiteral("\r\n300;500;%1;%2\r\n")
                           .arg(Q(mirtal::NumberText(c, ',')), Q(mirtal::NumberText(c / 0.15, ',')))
                           .toUtf8()));
  }

  // Three sources of a heavy dust under every kind of wind, exported as a user exports them;
  // the figures are worked out apart from the program by expected_map_export.py.
  void theExportedGridAgreesWithTheExactFigures() {
    // The place is in whole metres, because with a step of 10 m the nodes have whole coordinates.
    // These two numbers also make up the key by which the node is found in the file.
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
    // The four cases are the combinations of one direction or all of them with a fixed speed or
    // the dangerous ones. The expected figures range from about 0,6 down to 2E-20.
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
    // Each a share of metal dust's "Sec" 0,079 g/s (ПДК 0,04 mg/m³): 60, 40 and 25 %.
    const QStringList rows[] = {
        {"Цех", "точечный", "150", "300", "12", "0,6", "5", "90", "20", "20", "0"},
        {"Склад", "точечный", "330", "180", "4", "0,3", "3", "45", "20", "20", "0"},
        {"Котельная", "точечный", "400", "380", "20", "1", "8", "150", "20", "20", "0"},
    };
    // The emissions come to 0,0474, 0,0316 and 0,01975 g/s.
    const double shares[] = {60, 40, 25};
    auto form = Open();
    form->AddSourceButton->click();
    form->AddSourceButton->click();
    for (int row = 0; row < 3; ++row) {
      // Whole rows are written, the name and the kind included, so nothing of the defaults is left
      // in the sources.
      for (int c = 0; c < mirtal::kSourceColumns; ++c) SetCell(*form, row, c, rows[row][c]);
      EmitOnly(*form, row, 4, Q(mirtal::NumberText(shares[row] / 100 * 0.079, ',')));
    }
    // None of the weather fields is left at its default. A field that the calculation ignored, or
    // took from its default, would spoil the figures.
    form->TvEdit->setText(QStringLiteral("25"));
    form->AEdit->setText(QStringLiteral("160"));
    form->EtaEdit->setText(QStringLiteral("1,2"));
    form->FEdit->setText(QStringLiteral("2,5"));
    form->UStarEdit->setText(QStringLiteral("9"));
    form->StepEdit->setText(QStringLiteral("10"));
    form->LevelsEdit->setText(QStringLiteral("1; 5"));  // the least margin holds every node
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setka.csv"));
    // The chooser leaves the filter alone here, so the extension of the path decides the kind of
    // file. The same path is used for all cases, and each export replaces the file of the one
    // before.
    SetSavePathChooser([&](QWidget*, const QString&, const QString&, QString*) { return path; });
    for (const Case& c : cases) {
      (c.direction ? form->OneDirectionButton : form->AllDirectionsButton)->setChecked(true);
      // Set only when the case has a direction; otherwise the field keeps its old text, which the
      // choice of all directions leaves unread.
      if (c.direction) form->DirectionEdit->setText(QString::fromLatin1(c.direction));
      (c.speed ? form->OneSpeedButton : form->DangerousSpeedButton)->setChecked(true);
      if (c.speed) form->SpeedEdit->setText(QString::fromLatin1(c.speed));
      Calculate(*form);
      form->ExportButton->click();
      QVERIFY2(errors_->Messages().isEmpty(), qPrintable(errors_->Messages().join(u'\n')));
      const QStringList lines = QString::fromUtf8(FileBytes(path)).split(QStringLiteral("\r\n"));
      QHash<QString, QStringList> byNode;
      // The first line has the headings and is skipped. The text after the last line end is empty
      // and does not have four fields, so it is passed over as well.
      for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u';');
        if (fields.size() == 4) byNode.insert(fields[0] + u';' + fields[1], fields.mid(2));
      }
      for (const Node& node : c.nodes) {
        const QString at = QStringLiteral("%1;%2").arg(node.x).arg(node.y);
        const QStringList figures = byNode.value(at);
        // A node that is not in the file fails here by name. It would otherwise be read as an
        // empty list and asked for fields that it does not have.
        QVERIFY2(figures.size() == 2, qPrintable(QStringLiteral("%1 %2").arg(c.name, at)));
        const double mg = mirtal::TextToNumber(figures[0].toStdString(), ',');
        const double pdk = mirtal::TextToNumber(figures[1].toStdString(), ',');
        const QString where = QStringLiteral("%1 at %2: %3 against %4")
                                  .arg(c.name, at, figures[0])
                                  .arg(node.c, 0, 'g', 17);
        // The tolerance is relative to the expected figure. An absolute one would accept almost
        // anything for the node where the concentration is about 2E-20.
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
    // The first view fits the plan and its sources but not the whole calculated area, so this
    // picture has the extra line in its title block.
    form->ExportPng(part);
    // Each notch changes the scale by 1,25, so twelve of them zoom out about 14,6 times. The next
    // check makes sure that this was enough to bring the whole area into the frame.
    Wheel(*form->MapView, -12);
    QVERIFY(Holds(form->MapView->Layout(), form->MapView->Placement(),
                  form->MapView->Picture().Whole()));
    form->ExportPng(whole);
    QVERIFY(errors_->Messages().isEmpty());
    const QSize view = form->MapView->viewport()->size() * 2;  // at twice its pixels
    const QImage image(part);
    QCOMPARE(image.width(), view.width());
    QVERIFY(image.height() > view.height() + 100);
    // The height of one line in the view's own font, in the view's pixels. The picture has twice
    // as many, hence the factor of 2 below.
    const int line = QFontMetrics(form->MapView->font()).height();
    const int more = image.height() - QImage(whole).height();
    // Both pictures have the same view, so the difference in height is the extra line alone. It
    // may wrap, and between one and three lines of text are accepted.
    QVERIFY2(more >= 2 * line && more <= 2 * 3 * line, qPrintable(QString::number(more)));
  }

  void exportsAOnePageReport() {
    auto form = Open();
    Calculate(*form);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karta.pdf"));
    // As with the grid above, the extension chooses the kind of export when the filter is left
    // alone.
    SetSavePathChooser([&](QWidget*, const QString&, const QString&, QString*) { return path; });
    form->ExportButton->click();
    QVERIFY(errors_->Messages().isEmpty());
    // What follows reads the report with the Poppler tools. Without them the test is skipped from
    // here on, though it has already shown that the export gives no error.
    QSKIP_WITHOUT_POPPLER();
    const QString info = mirtal::test::PdfInfo(path);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // A4 lying on its side: 842 points across and 595 up.
    QVERIFY2(info.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(info));
    // The text comes out with the line breaks of the page. Folding all runs of blanks into one
    // lets the long expected texts match wherever they were wrapped.
    const QString text = mirtal::test::PdfText(path).simplified();
    QVERIFY(text.contains(QStringLiteral("Карта приземных концентраций: пыль гипсовая")));
    QVERIFY(text.contains(QStringLiteral("Дата: ") +
                          QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    // Four significant digits, as in the window. The full figure is kept for the CSV.
    const QString maximum =
        Q(mirtal::RoundedText(form->Outcome()->map.pollutants[0].maximum.value, 4, ','));
    QVERIFY2(text.contains(QStringLiteral("максимум ") + maximum + QStringLiteral(" мг/м³")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Источник 1 (точечный): X = 262,5 м, Y = 238,5 м, "
                                          "H = 10 м, D = 0,5 м, w0 = 4 м/с, Tg = 100 °C; M = "
                                          "0,623 г/с")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("«пыль гипсовая»: ПДК 0,15 мг/м³, фон 0 мг/м³")));
    // The title block: the site by its page's title, the method, the weather and the wind.
    for (const char* row : {"Площадка: Характеристика строительной площадки", "Метод: ОНД-86",
                            "Погода: Tv = 20 °C, A = 200, η = 1, F = 1",
                            "Ветер: все направления, опасные скорости до u* = 7 м/с"})
      QVERIFY2(text.contains(QString::fromUtf8(row)), row);
    // On the map: the legend, the north arrow, the scale bar and the frame's axes.
    for (const QString& part : {QStringLiteral("Доли ПДК"), QStringLiteral(" С "),
                                QStringLiteral("x, м"), QStringLiteral("y, м")})
      QVERIFY2(text.contains(part), qPrintable(part));
    // The scale bar's length is 1, 2 or 5 times a power of ten, such as 50 m or 200 m, so the
    // pattern does not depend on the scale that the page happens to have.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral(" [125]0* м "))));
  }

  // The sources under the names they are added with, the wind from the west: the 1 ПДК line
  // passes beside the third source's name.
  static void ThreeSourcesUnderAWestWind(MapWindow& form) {
    // The rows are added before they are filled, because a cell can be set only once its item
    // exists.
    form.AddSourceButton->click();
    form.AddSourceButton->click();
    const QStringList rows[] = {
        {"Источник 1", "точечный", "262,5", "238,5", "10", "0,5", "4", "100", "20", "20", "0"},
        {"Источник 2", "точечный", "150", "330", "25", "1,2", "7", "140", "20", "20", "0"},
        {"Источник 3", "точечный", "330", "250", "12", "0,6", "5", "60", "20", "20", "0"},
    };
    // 40, 30 and 30 % of the gypsum dust's 0,623 g/s.
    const char* dust[] = {"0,2492", "0,1869", "0,1869"};
    for (int row = 0; row < 3; ++row) {
      for (int c = 0; c < mirtal::kSourceColumns; ++c) SetCell(form, row, c, rows[row][c]);
      // The first source starts with all eight emissions of the store. Leaving the dust alone
      // makes this a calculation of a single pollutant.
      EmitOnly(form, row, 1, QString::fromLatin1(dust[row]));
    }
    form.OneDirectionButton->setChecked(true);
    form.DirectionEdit->setText(QStringLiteral("270"));
  }

  void theFirstViewFitsThePlanAndItsSources() {
    auto form = Open();
    form->resize(1180, 760);
    ThreeSourcesUnderAWestWind(*form);
    // The plan is 524 m wide, so this source lies well to the east of it and the first view has to
    // grow to take it in.
    SetCell(*form, 2, mirtal::SourceColumn::kX, QStringLiteral("700"));  // off the plan
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    const mirtal::PlanView& view = *form->MapView;
    QVERIFY(!view.UserMoved());
    const mirtal::MapPlacement placement = view.Placement();
    const mirtal::MapLayout layout = view.Layout();
    const QRectF fitted = view.Picture().PlanAndSources();
    // The plan of 524 by 457 m joined with the source at x = 700. The height stays that of the
    // plan, since all three sources are within it.
    QCOMPARE(fitted, QRectF(0, 0, 700, 457));
    QVERIFY(Holds(layout, placement, fitted));
    // Filling the frame across or up, not a speck in the calculated area.
    const double across = fitted.width() / placement.metresPerUnit / layout.inside.width();
    const double up = fitted.height() / placement.metresPerUnit / layout.inside.height();
    QVERIFY2(std::max(across, up) > 0.9, qPrintable(QString::number(std::max(across, up))));
    // The calculated area is larger than the frame shows. A view fitted to that area would pass
    // the check that the plan is held, but not this one.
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
    // Each notch forward divides the metres to a pixel by 1,25, so three notches divide them by
    // about 1,95.
    QCOMPARE(set.metresPerUnit, fitted / std::pow(1.25, 3));
    // A coarser grid and another wind give another calculated area.
    const QRectF before = view.Picture().extent;
    form->StepEdit->setText(QStringLiteral("20"));
    form->OneDirectionButton->setChecked(true);
    form->DirectionEdit->setText(QStringLiteral("90"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    // Makes sure that the area did change. A view that is fitted anew to an unchanged area would
    // look as though it had been kept.
    QVERIFY(view.Picture().extent != before);
    const mirtal::MapPlacement after = view.Placement();
    QCOMPARE(after.metresPerUnit, set.metresPerUnit);
    // The centre may be off by one pixel, which is metresPerUnit metres, because the view is
    // scrolled in whole pixels.
    QVERIFY(std::hypot(after.centre.x - set.centre.x, after.centre.y - set.centre.y) <=
            set.metresPerUnit);  // to the pixel
    // Nor does resizing the window undo it.
    form->resize(1100, 720);
    // Only the scale is compared after the resizing: with another size of viewport the centre may
    // move.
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
    // The placement of the whole calculated area is worked out here without moving the view, so
    // both layouts come from one and the same picture.
    const mirtal::MapPlacement whole = mirtal::FitPlacement(
        QRectF(view.viewport()->rect()), view.Picture().Whole(), 1, view.font(), view.viewport());
    const std::pair<const char*, mirtal::MapLayout> layouts[] = {
        {"view", view.Layout()},
        {"whole", mirtal::LayOutMap(view.Picture(), whole, view.viewport())}};
    for (const auto& [which, layout] : layouts) {
      QStringList names, levels;
      // The frame is turned into the kind of box that the labels have, which allows labels lying
      // at an angle to be tested against it.
      const mirtal::LabelBox frame = mirtal::UprightBox(
          layout.inside.left(), layout.inside.top(), layout.inside.width(), layout.inside.height());
      for (std::size_t k = 0; k < layout.texts.size(); ++k) {
        const mirtal::MapText& t = layout.texts[k];
        const QString where = QStringLiteral("%1: %2").arg(QString::fromLatin1(which), t.text);
        QVERIFY2(mirtal::Inside(t.box, frame), qPrintable(where));
        for (const mirtal::LabelBox& mark : layout.marks)
          QVERIFY2(!mirtal::Overlap(t.box, mark), qPrintable(where));
        // Each text is compared with those before it, so every pair is looked at once and no text
        // is compared with itself.
        for (std::size_t m = 0; m < k; ++m)
          QVERIFY2(!mirtal::Overlap(t.box, layout.texts[m].box),
                   qPrintable(where + QStringLiteral(" over ") + layout.texts[m].text));
        if (t.kind == mirtal::MapText::kLevel) levels << t.text;
        if (t.kind == mirtal::MapText::kSource) names << t.text;
      }
      // Leaving a text out would be an easy way to avoid overlaps. All three names have to be
      // there, in the order of the table, in both layouts.
      QCOMPARE(names, (QStringList{QStringLiteral("Источник 1"), QStringLiteral("Источник 2"),
                                   QStringLiteral("Источник 3")}));
      QVERIFY(levels.contains(QStringLiteral("ПДК")));
      QVERIFY(!levels.contains(QStringLiteral("1")));
    }
    // The first of the two layouts, the one of the window's view. The lines and the levels run in
    // parallel, so index k means the same level in both.
    const mirtal::MapLayout& shown = layouts[0].second;
    const QFontMetricsF metrics(view.font(), view.viewport());
    for (std::size_t k = 0; k < shown.lines.size(); ++k) {
      const mirtal::MapLevel& level = view.Levels()[k];
      double longest = 0;
      for (const auto& line : shown.lines[k]) {
        double length = 0;
        // A segment counts when its end lies within the frame, so the length is the visible part
        // of the line in pixels, near enough for the comparison below.
        for (std::size_t i = 1; i < line.size(); ++i)
          if (shown.inside.contains(QPointF(line[i].x, line[i].y)))
            length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        // The longest single line counts, not the sum of all: a label has to fit along one line,
        // and many short loops do not make room for it.
        longest = std::max(longest, length);
      }
      const QString text =
          level.onePdk ? QStringLiteral("ПДК") : Q(mirtal::NumberText(level.share, ','));
      const bool labelled =
          std::any_of(shown.texts.begin(), shown.texts.end(), [&](const mirtal::MapText& t) {
            return t.kind == mirtal::MapText::kLevel && t.text == text;
          });
      // A level may go without a label only when its longest visible line is shorter than four
      // times the width of its text. For a text of 20 pixels that is 80 pixels.
      QVERIFY2(labelled || longest < 4 * metrics.horizontalAdvance(text), qPrintable(text));
    }
  }

  // No line of the result breaks a figure from its unit, nor a unit at its slash, at any
  // width the window may have.
  void unitsStayWithTheirFigures() {
    auto form = Open();
    Calculate(*form);
    const QString text = form->ResultLabel->text();
    // The longer units come first among the alternatives. With "м" ahead of "м/с" the match would
    // end at the slash, and a break after it would go unnoticed.
    static const QRegularExpression quantity(
        QStringLiteral("[-\\d,]+\\x{00A0}(мг/\\x{2060}м³|м/\\x{2060}с|м|с|ПДК)"));
    std::vector<std::pair<int, int>> spans;
    for (auto it = quantity.globalMatch(text); it.hasNext();) {
      const auto match = it.next();
      spans.emplace_back(match.capturedStart(), match.capturedEnd());
    }
    // The maximum and its share without and with the background, x, y, the speed, the time.
    QCOMPARE(spans.size(), std::size_t{8});
    // The widths go up in steps of 7 pixels, so the lines break at many different places of the
    // text.
    for (int width = 60; width <= 700; width += 7) {
      QTextLayout layout(text, form->ResultLabel->font());
      layout.beginLayout();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const int start = line.textStart();
        // A line may begin at the start of a quantity or at its end, but not in between. For a
        // quantity from 10 to 20, a line starting at 10 or 20 is accepted and one starting at 15
        // is not.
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
    // 600 m to the west of the plan's edge, so zooming in leaves this source out of the view.
    SetCell(*form, 1, mirtal::SourceColumn::kX, QStringLiteral("-600"));
    Calculate(*form);
    Wheel(*form->MapView, 6);
    const mirtal::MapLayout shown = form->MapView->Layout();
    // This is what makes the test meaningful: the view really does leave the source out, so a
    // report drawn from the view would lack its name on the map.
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
    // The text serves as the extension of the file and through it chooses the kind of export.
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
    // A folder with the very name of the file to be written, so the writing fails at another point
    // than with the missing folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.") + kind));
    for (const QString& path : {missing, folder}) {
      // Set anew in each round, because it captures the loop's own variable by reference.
      SetSavePathChooser([&](QWidget*, const QString&, const QString&, QString*) { return path; });
      errors_->Clear();
      form->ExportButton->click();
      // The path as the system writes it (backslashes on Windows).
      QCOMPARE(errors_->Messages(),
               QStringList{
                   QStringLiteral("Unable to write to %1.").arg(QDir::toNativeSeparators(path))});
    }
    QVERIFY(!QFile::exists(missing));
    // The folder made above is not listed, since only files are asked for. Anything found would be
    // a part-written or temporary file left behind by an export that failed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
  }

  // A source's kind greys what it does not use; the kinds are chosen from a list.
  void eachKindTakesItsOwnCells() {
    auto form = Open();
    // The flag is read from the cell at each call, so the same function shows the state before and
    // after a change of kind.
    auto editable = [&](int column) {
      return (form->SourcesGrid->item(0, column)->flags() & Qt::ItemIsEditable) != 0;
    };
    const int D = mirtal::SourceColumn::kD, W0 = mirtal::SourceColumn::kW0;
    const int Tg = mirtal::SourceColumn::kTg, L = mirtal::SourceColumn::kLength;
    const int W = mirtal::SourceColumn::kWidth, R = mirtal::SourceColumn::kRotation;
    const int H = mirtal::SourceColumn::kH;
    const std::pair<const char*, std::vector<int>> kinds[] = {
        {"точечный", {H, D, W0, Tg}},
        {"точечный холодный", {H, D, W0}},
        {"площадной", {H, L, W, R}},
    };
    for (const auto& [kind, used] : kinds) {
      SetCell(*form, 0, mirtal::SourceColumn::kKind, QString::fromUtf8(kind));
      // Both directions are checked: a used column has to be editable, and an unused one must not
      // be.
      for (const int c : {H, D, W0, Tg, L, W, R})
        QCOMPARE(editable(c), std::find(used.begin(), used.end(), c) != used.end());
      QVERIFY(editable(mirtal::SourceColumn::kX));
    }
    // An area drawn on the plan as its rectangle, its figures kept when it becomes a stack.
    SetCell(*form, 0, L, QStringLiteral("60"));
    // The loop ended with the area, so these two cells are in use now. The turn of 90° makes its
    // length run from south to north.
    SetCell(*form, 0, R, QStringLiteral("90"));
    // The reference leads into the picture, which follows the table, so it is read before the next
    // cell is changed.
    const mirtal::SiteSource& area = form->MapView->Picture().sources.at(0);
    QCOMPARE(area.kind, mirtal::SourceKind::kArea);
    QCOMPARE(form->MapView->Picture().PlanAndSources(), QRectF(0, 0, 524, 457));
    SetCell(*form, 0, L, QStringLiteral("600"));
    // Half of the 600 m lies north of the centre at y = 238,5, which gives 538,5, beyond the
    // plan's 457. QRectF calls the greater y its bottom.
    QCOMPARE(form->MapView->Picture().PlanAndSources().bottom(), 238.5 + 300);
    SetCell(*form, 0, mirtal::SourceColumn::kKind, QStringLiteral("точечный"));
    QCOMPARE(Cell(*form, 0, L), QStringLiteral("600"));
    // The request keeps the length as well, though a stack does not use it, so it is not lost when
    // the settings are saved.
    QCOMPARE(form->SettingsInFields().request.sources[0].length, 600.0);
    // The list the cell's editor offers.
    form->SourcesGrid->editItem(form->SourcesGrid->item(0, mirtal::SourceColumn::kKind));
    auto* kindsBox = form->SourcesGrid->viewport()->findChild<QComboBox*>(QStringLiteral("KindEditor"));
    QVERIFY(kindsBox);
    QCOMPARE(kindsBox->count(), 3);
    QCOMPARE(kindsBox->itemText(2), QStringLiteral("площадной"));
    kindsBox->setCurrentIndex(1);
    // Setting the index from the program does not emit this signal, which Qt keeps for a choice
    // made by the user. It is emitted by hand to stand for that choice.
    emit kindsBox->activated(1);
    QTRY_COMPARE(Cell(*form, 0, mirtal::SourceColumn::kKind), QStringLiteral("точечный холодный"));
    QVERIFY(!editable(Tg));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // Each cell of the tables checked as it is set, named by its row and column; "Рассчитать"
  // waits while one is wrong.
  void badCells_data() {
    // A table's object name, a cell counted from 0, the text to put there and the message, which
    // counts its rows from 1.
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const int kind = mirtal::SourceColumn::kKind;
    QTest::newRow("kind of no name") << "SourcesGrid" << 1 << kind << "труба"
                                     << "Строка 2, «Вид»: «труба» — нет такого вида (точечный, "
                                        "точечный холодный, площадной).";
    // A value must have exactly the type its column was declared with, so the column's number is
    // put in as an int.
    QTest::newRow("area of no width") << "SourcesGrid" << 2 << int(mirtal::SourceColumn::kWidth)
                                      << "0"
                                      << "Строка 3, «Ширина, м»: должно быть больше 0 и не больше "
                                         "10000.";
    // An area may lie as low as 0,5 m, whereas a point source needs 1 m at least, so the lower
    // bound in the message depends on the kind of the row.
    QTest::newRow("area on the ground") << "SourcesGrid" << 2 << int(mirtal::SourceColumn::kH)
                                        << "-1"
                                        << "Строка 3, «H, м»: должно быть от 0,5 до 500.";
    // Cells of 2,85 m: 1404 along and 8 across.
    QTest::newRow("area too large") << "SourcesGrid" << 2 << int(mirtal::SourceColumn::kLength)
                                    << "4000"
                                    << "Строка 3, «Длина, м»: источник 4000 × 20 м при H = 2 м и "
                                       "F = 1 делится на 11232 точечных частей, а допускается не "
                                       "более 10000; разделите его на несколько.";
    QTest::newRow("vent without height") << "SourcesGrid" << 1 << int(mirtal::SourceColumn::kH)
                                         << "0" << "Строка 2, «H, м»: должно быть от 1 до 500.";
    QTest::newRow("negative emission") << "EmissionsGrid" << 1 << 6 << "-0,01"
                                       << "Строка 2, «пыль цемента, г/с»: должно быть от 0 до "
                                          "10000.";
    QTest::newRow("emission not a number") << "EmissionsGrid" << 2 << 8 << "1,5 г/с"
                                           << "Строка 3, «углеводороды, г/с»: «1,5 г/с» — не "
                                              "число.";
    // The figure itself is a good one. The fault is the missing ПДК of the fifth pollutant, which
    // the test takes out of the store before the window opens.
    QTest::newRow("emission without a ПДК") << "EmissionsGrid" << 2 << 5 << "0,1"
                                            << "Строка 3, «пыль древесная, г/с»: ПДК вещества "
                                               "«пыль древесная» в файле ridazoVI.ini нет.";
    QTest::newRow("negative background") << "BackgroundGrid" << 2 << 2 << "-0,5"
                                         << "Фон, строка 3 («оксид азота»): должно быть от 0 до "
                                            "1000 мг/м³.";
    QTest::newRow("group of nothing") << "GroupsGrid" << 0 << 1 << ""
                                      << "Группа 1, «Вещества (номера)»: нет ни одного вещества.";
    // The 3 is a good number and is not mentioned; the message names the one that is not.
    QTest::newRow("group of no pollutant") << "GroupsGrid" << 0 << 1 << "3; 9"
                                           << "Группа 1, «Вещества (номера)»: «9» — нет такого "
                                              "вещества (номера от 1 до 8).";
    QTest::newRow("group of a name") << "GroupsGrid" << 0 << 1 << "пыль"
                                     << "Группа 1, «Вещества (номера)»: «пыль» — нет такого "
                                        "вещества (номера от 1 до 8).";
    // None of the sources emits the fifth pollutant here, yet its ПДК is needed, because a group
    // adds up shares of the ПДК.
    QTest::newRow("group member without a ПДК") << "GroupsGrid" << 0 << 1 << "1; 5"
                                                << "Группа 1, «Вещества (номера)»: ПДК вещества "
                                                   "«пыль древесная» в файле ridazoVI.ini нет.";
  }

  void badCells() {
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Done before the window opens, so that it knows the fifth pollutant as one without a ПДК from
    // the start.
    folder_->Write("PDK", "5", "");
    auto form = Open();
    // A vent and an area beside the stack, a group of two.
    form->AddSourceButton->click();
    form->AddSourceButton->click();
    SetCell(*form, 1, mirtal::SourceColumn::kKind, QStringLiteral("точечный холодный"));
    SetCell(*form, 2, mirtal::SourceColumn::kKind, QStringLiteral("площадной"));
    SetCell(*form, 2, mirtal::SourceColumn::kH, QStringLiteral("2"));
    // The first source emits the fifth pollutant by default, and that would be a fault at once now
    // that its ПДК is gone.
    SetEmission(*form, 0, 5, QStringLiteral("0"));
    form->AddGroupButton->click();
    form->GroupsGrid->item(0, 1)->setText(QStringLiteral("1; 2"));
    // The window has to be without a fault before the bad text goes in. Otherwise the message
    // below might belong to something else.
    QCOMPARE(form->CellMessageLabel->text(), QString());
    QVERIFY(form->CalculateButton->isEnabled());
    form->findChild<QTableWidget*>(grid)->item(row, column)->setText(text);
    QCOMPARE(form->CellMessageLabel->text(), message);
    QVERIFY(!form->CalculateButton->isEnabled());
    // Pressed all the same, it says the same and calculates nothing.
    form->CalculateButton->setEnabled(true);
    form->CalculateButton->click();
    QCOMPARE(errors_->Messages(), QStringList{message});
    QVERIFY(!form->Calculating());
    QVERIFY(!form->Outcome());
    QVERIFY(!QFile::exists(MapFile()));
  }

  // Every field from one calculation: what is shown changes without another, with the
  // background or without it, and the outcome stays the one calculated.
  void switchingWhatIsShownCalculatesNothing() {
    auto form = Open();
    form->StepEdit->setText(QStringLiteral("10"));
    form->BackgroundGrid->item(0, 2)->setText(QStringLiteral("0,12"));
    form->AddGroupButton->click();
    form->GroupsGrid->item(0, 0)->setText(QStringLiteral("Пыли"));
    form->GroupsGrid->item(0, 1)->setText(QStringLiteral("1; 4"));
    QCOMPARE(form->ShownBox->itemText(8), QStringLiteral("группа «Пыли»"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    // The addresses of the outcome and of its figures are kept to prove at the end that nothing
    // was calculated or copied anew, which equal figures alone would not show.
    const MapOutcome* outcome = &*form->Outcome();
    const double* dust = outcome->map.pollutants[0].c.data();
    QCOMPARE(form->ShownBox->count(), 9);
    QCOMPARE(form->ShownBox->itemText(3), QStringLiteral("пыль металлическая"));
    for (int k = 0; k < form->ShownBox->count(); ++k) {
      form->ShownBox->setCurrentIndex(k);
      QVERIFY(!form->Calculating());
      const mirtal::FieldFacts f = ShownFacts(*form);
      const mirtal::FieldLines& lines = outcome->lines[static_cast<std::size_t>(k)];
      // The lines for all the fields were traced with the calculation. Index 4 is the level of 1
      // ПДК, without the background.
      QCOMPARE(form->MapView->Levels()[4].lines, lines.bare[4]);
      QVERIFY2(form->ResultLabel->text().startsWith(
                   (f.group ? QStringLiteral("Группа «%1»: максимум ")
                            : QStringLiteral("«%1»: максимум "))
                       .arg(Q(f.name))),
               qPrintable(form->ResultLabel->text()));
      QCOMPARE(form->MapView->Picture().maximum->at, (mirtal::PlanPoint{f.maximum.x, f.maximum.y}));
    }
    // The dust's lines with its background of 0,12 mg/m³: 0,8 of its ПДК everywhere, so that
    // the levels to 0,5 have none and the 1 ПДК line is the field's at 0,03 mg/m³.
    form->ShownBox->setCurrentIndex(0);
    form->WithBackgroundBox->setChecked(true);
    QVERIFY(!form->Calculating());
    const mirtal::MapGrid& grid = outcome->map.grid;
    QVERIFY(form->MapView->Levels()[3].lines.empty());
    // The background is the same everywhere, so the line where the sum reaches 0,15 is the line
    // where the field alone reaches 0,15 - 0,12 = 0,03 mg/m³.
    QCOMPARE(form->MapView->Levels()[4].lines,
             mirtal::TraceContour(grid, outcome->map.pollutants[0].c.span(), 0.15 - 0.12));
    QVERIFY(form->MapView->Picture().withBackground);
    // 0,12 / 0,15 = 0,8, so the whole field with its background is above the levels up to 0,5.
    // They have no line to draw, and the sentence says why.
    QVERIFY2(form->ResultLabel->text().endsWith(QStringLiteral(" С фоном всё поле не ниже 0,5 ПДК.")),
             qPrintable(form->ResultLabel->text()));
    QCOMPARE(form->MapView->Picture().maximum->text,
             Shown(outcome->map.pollutants[0].maximum.value + 0.12, "мг/м³"));
    // Switching back restores the lines of the field alone, which shows that the background is
    // added for showing and is not written into the figures.
    form->WithBackgroundBox->setChecked(false);
    QCOMPARE(form->MapView->Levels()[4].lines,
             mirtal::TraceContour(grid, outcome->map.pollutants[0].c.span(), 0.15));
    // The same outcome and its very figures throughout.
    QCOMPARE(&*form->Outcome(), outcome);
    QCOMPARE(form->Outcome()->map.pollutants[0].c.data(), dust);
    // Kept for the next run: the group.
    form->ShownBox->setCurrentIndex(8);
    // This replaces the outcome, so the two pointers kept above must not be used from here on.
    Calculate(*form);
    QCOMPARE(form->ShownBox->currentText(), QStringLiteral("группа «Пыли»"));
    // Groups are numbered from 1 in the file, so the first group, index 8 of the list, is kept as
    // 1.
    QCOMPARE(Q(mirtal::IniFile(MapFile().toStdString()).Read("Map", "Group")), QStringLiteral("1"));
  }

  // A row for each pollutant and group: its maximum without and with the background, in mg/m³
  // and shares, its place and its wind; copied whole with Ctrl+C; a row shows its field.
  void theMaximaTableListsEveryField() {
    auto form = Open();
    form->StepEdit->setText(QStringLiteral("10"));
    form->BackgroundGrid->item(1, 2)->setText(QStringLiteral("0,5"));
    form->AddGroupButton->click();
    form->GroupsGrid->item(0, 1)->setText(QStringLiteral("2; 3"));
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    mirtal::TStringGrid& grid = *form->MaximaGrid;
    // The headings, the eight pollutants and one group.
    QCOMPARE(grid.RowCount(), 1 + 8 + 1);
    QCOMPARE(grid.ColCount(), 9);
    QCOMPARE(grid.Cell(0, 0), QStringLiteral("Вещество или группа"));
    QCOMPARE(grid.Cell(3, 0), QStringLiteral("С фоном, мг/м³"));
    const auto four = [](double v) { return Q(mirtal::RoundedText(v, 4, ',')); };
    for (int k = 0; k < 9; ++k) {
      const mirtal::FieldFacts f = form->Outcome()->Facts(static_cast<std::size_t>(k));
      const mirtal::FieldMaximum& m = f.maximum;
      const QString none = QStringLiteral("—");
      // Cell() takes the column first and then the row, the other way round from the cells of the
      // input tables. Field k stands in row k + 1, below the headings.
      QCOMPARE(QStringList({grid.Cell(0, k + 1), grid.Cell(1, k + 1), grid.Cell(2, k + 1),
                            grid.Cell(3, k + 1), grid.Cell(4, k + 1), grid.Cell(5, k + 1),
                            grid.Cell(6, k + 1), grid.Cell(7, k + 1), grid.Cell(8, k + 1)}),
               (QStringList{f.group ? QStringLiteral("группа «Группа 1»") : Q(f.name),
                            f.group ? none : four(m.value), four(m.share),
                            f.group ? none : four(m.valueWithBackground),
                            four(m.shareWithBackground), four(m.x), four(m.y),
                            four(mirtal::RoundScaled(10, m.direction)), four(m.speed)}));
    }
    // Carbon monoxide's background of 0,5 mg/m³ is 1/6 of its ПДК, added to its share.
    const mirtal::FieldMaximum& co = form->Outcome()->Facts(1).maximum;
    QCOMPARE(co.valueWithBackground, co.value + 0.5);
    QCOMPARE(grid.Cell(0, 2), QStringLiteral("оксид углерода"));
    // The group adds up its members' shares of their ПДК, the background's too.
    const mirtal::FieldMaximum& group = form->Outcome()->Facts(8).maximum;
    // Of the group's members only carbon monoxide has a background, so 0,5 / 3, about 0,167, is
    // all that is added.
    QCOMPARE(group.shareWithBackground, group.share + 0.5 / 3);
    // Emptied first, so that the text found afterwards can only have come from the key press.
    QApplication::clipboard()->clear();
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), grid.TableText());
    QVERIFY(grid.TableText().startsWith(QStringLiteral("Вещество или группа\tМаксимум, мг/м³\t")));
    // Row 4 is the field of index 3, since row 0 has the headings. Here the row comes first, as is
    // usual with a table of Qt.
    grid.setCurrentCell(4, 2);
    QCOMPARE(form->ShownBox->currentText(), QStringLiteral("пыль металлическая"));
  }

  // A source's marker dragged on the plan takes the source there, to a tenth of a metre; the
  // view is not panned.
  void draggingAMarkerMovesItsSource() {
    auto form = Open();
    form->resize(1000, 700);
    form->AddSourceButton->click();
    SetCell(*form, 1, mirtal::SourceColumn::kX, QStringLiteral("100"));
    SetCell(*form, 1, mirtal::SourceColumn::kY, QStringLiteral("100"));
    mirtal::PlanView& view = *form->MapView;
    // Kept from before the drag. If the view moved along, the places worked out from it would no
    // longer agree with the table.
    const mirtal::MapPlacement placement = view.Placement();
    // Rounded to a whole pixel, because the mouse has no finer place. The press is therefore up to
    // half a pixel away from the source's own point.
    const QPoint from = placement.ToPainter({100, 100}).toPoint();
    // Up by 40 pixels on the screen is to the north, so the source's y has to grow.
    const QPoint to = from + QPoint(60, -40);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    for (int k = 1; k <= 4; ++k) QTest::mouseMove(view.viewport(), from + (to - from) * k / 4);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    const mirtal::PlanPoint dropped = placement.ToPlan(QPointF(to));
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kX),
             Q(mirtal::NumberText(mirtal::RoundScaled(10, dropped.x), ',')));
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kY),
             Q(mirtal::NumberText(mirtal::RoundScaled(10, dropped.y), ',')));
    // Checks the conversion against plain arithmetic: 60 pixels are 60 times the metres to a
    // pixel. One pixel is allowed for the rounding of the starting point.
    QVERIFY(std::fabs(dropped.x - 100 - 60 * placement.metresPerUnit) <= placement.metresPerUnit);
    QCOMPARE(view.Picture().sources[1].X, mirtal::RoundScaled(10, dropped.x));
    QCOMPARE(Cell(*form, 0, mirtal::SourceColumn::kX), QStringLiteral("262,5"));  // the other stays
    // Dragging a marker does not count as moving the view, so a later calculation may still fit
    // the view by itself.
    QVERIFY(!view.UserMoved());
    QCOMPARE(view.Placement().centre, placement.centre);
    // Away from every marker, a drag pans as before.
    Drag(view, QPoint(30, 30));
    QVERIFY(view.UserMoved());
    // The second drag moved the map and left the source where it had been dropped.
    QCOMPARE(Cell(*form, 1, mirtal::SourceColumn::kX),
             Q(mirtal::NumberText(mirtal::RoundScaled(10, dropped.x), ',')));
    QVERIFY(errors_->Messages().isEmpty());
  }

  // The command-line map of the file the window saved gives the window's exports to the byte.
  void theCommandGivesTheWindowsFigures() {
    auto form = Open();
    form->AddSourceButton->click();
    SetCell(*form, 1, mirtal::SourceColumn::kKind, QStringLiteral("площадной"));
    SetCell(*form, 1, mirtal::SourceColumn::kH, QStringLiteral("2"));
    SetCell(*form, 1, mirtal::SourceColumn::kRotation, QStringLiteral("30"));
    EmitOnly(*form, 1, 6, QStringLiteral("0,042"));
    form->BackgroundGrid->item(5, 2)->setText(QStringLiteral("0,01"));
    form->AddGroupButton->click();
    form->GroupsGrid->item(0, 1)->setText(QStringLiteral("1; 6"));
    form->StepEdit->setText(QStringLiteral("10"));
    form->LevelsEdit->setText(QStringLiteral("0,5; 1"));
    // The command below reads karta.ini and not the window, so the calculation is needed to write
    // the file as well as to have something to compare with.
    Calculate(*form);
    QVERIFY(errors_->Messages().isEmpty());
    QTemporaryDir dir;
    std::ostringstream out, err;
    // The results go to two text streams, the report to one and the errors to the other. A return
    // of 0 and an empty error text together mean that the run went through.
    QCOMPARE(mirtal::RunKarta({MapFile().toStdString(), "--out", dir.path().toStdString()}, out, err),
             0);
    QCOMPARE(QString::fromStdString(err.str()), QString());
    for (const auto& [shown, file] :
         {std::pair{0, "karta-1.csv"}, {5, "karta-6.csv"}, {8, "karta-gruppa-1.csv"}}) {
      // The window exports the field it shows, so each field is chosen first. The list counts from
      // 0 and the command's files from 1: index 5 is "karta-6.csv", and index 8, the first group,
      // is "karta-gruppa-1.csv".
      form->ShownBox->setCurrentIndex(shown);
      const QString exported = dir.filePath(QStringLiteral("window.csv"));
      form->ExportCsv(exported);
      // Equality to the byte covers the line ends, the headings and the last digit of every
      // figure.
      QCOMPARE(FileBytes(exported), FileBytes(dir.filePath(QString::fromLatin1(file))));
    }
    // Its lines are the maxima of the window's table, in full.
    const mirtal::FieldMaximum& group = form->Outcome()->Facts(8).maximum;
    QVERIFY2(QString::fromStdString(out.str())
                 .contains(QStringLiteral("\nГруппа 1; максимум %1 ПДК; с фоном %2 ПДК;")
                               .arg(Q(mirtal::NumberText(group.share, ',')),
                                    Q(mirtal::NumberText(group.shareWithBackground, ',')))),
             qPrintable(QString::fromStdString(out.str())));
    // A group's file has the share alone and no column in mg/m³, as its row in the table of maxima
    // has a dash there.
    QVERIFY(FileBytes(dir.filePath(QStringLiteral("karta-gruppa-1.csv"))).startsWith("\xEF\xBB\xBFx;y;c_pdk\r\n"));
  }
};

// Makes the program's main function with an application object and runs the slots in turn. The
// class is declared in a source file, so the code that moc generates for it has to be included
// after it.
QTEST_MAIN(ConcentrationMapWindowTest)
#include "map_window_test.moc"
