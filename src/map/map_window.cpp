/*
 * Runs the map window: the tables and fields hold the settings as text, a worker thread calculates
 * a map from them, and the results go back to the tables, the picture and the exports. The
 * constructor fills the controls from the settings file, and edits come back through CheckCells,
 * which decides whether a calculation may start. CalculateClick hands copies of the settings and
 * the store's figures to a Run, and PollRun, on a timer, collects its outcome or its failure.
 * After that outcome_ and used_ belong together: the results and the settings they came from,
 * which may differ from what the fields now show.
 */
#include "map/map_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QShortcut>
#include <QTableWidget>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/file.h"
#include "core/numbers.h"
#include "map/contours.h"
#include "map/map_export.h"
#include "map/map_report.h"
#include "map/assessment_pdf.h"
#include "map/assessment_report.h"
#include "map/pass_sources.h"
#include "map/place_cells.h"
#include "map/report_dialog.h"
#include "map/site_page.h"
#include "map/shown_number.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/save_file.h"
#include "platform/string_grid.h"
#include "store/ini_file.h"
#include "store/results_store.h"

namespace mirtal {
namespace {

const QString kPlanFile = QStringLiteral("1.bmp");
// The report's files: otchet.pdf, otchet.xlsx and otchet-tochki.csv.
const char* const kReportStem = "otchet";
// The worker's finished flag is looked at this often, so a map that is ready waits about this long
// at most before it is taken up.
constexpr int kPollMilliseconds = 25;
constexpr int kQuietMilliseconds = 200;  // a shorter calculation shows no progress bar

// The edit's number, or a failure naming its field.
double Read(const QLineEdit* edit, MapField field) {
  return FieldNumber(FieldName(field), Utf8(edit->text()), DecimalSeparator());
}

// A table gives null for a cell that was not set; it reads here as empty text, so the checks treat
// it like a cell left blank.
QString Cell(const QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  return item ? item->text() : QString();
}

// A cell the program fills and the user does not type into.
QTableWidgetItem* FixedItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // The flags are replaced as a whole, and leaving out Qt::ItemIsEditable is what keeps the user
  // from typing here.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// What the list of what is shown keeps of an item: a pollutant's number, or −(k + 1) for group k.
int GroupCode(std::size_t group) { return -static_cast<int>(group) - 1; }

// A cell of the results table that sorts by its figure, or by its text where it has none.
class SortedItem final : public QTableWidgetItem {
 public:
  // The key is the unrounded figure and the text its shown form. Without a key the user role stays
  // invalid, which operator< takes to mean that there is no figure.
  explicit SortedItem(const QString& text, std::optional<double> key = std::nullopt)
      : QTableWidgetItem(text) {
    setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (key) setData(Qt::UserRole, *key);
  }
  // The table calls this when it sorts by a column. Figures compare as numbers, so 9 comes before
  // 10, where their texts would give the opposite order.
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant a = data(Qt::UserRole), b = other.data(Qt::UserRole);
    if (a.isValid() && b.isValid()) return a.toDouble() < b.toDouble();
    if (a.isValid() != b.isValid()) return a.isValid();  // figures before dashes
    // Reached when neither cell has a key, as with names; the user's locale then sets the order.
    return QString::localeAwareCompare(text(), other.text()) < 0;
  }
};

// The results table's columns; the five largest sources follow the wind.
const char* const kPointResultTitles[] = {
    "Точка", "Вид", "Вещество или группа", "C, мг/м³", "Доли ПДК", "С фоном, доли ПДК",
    "Ветер, °", "Скорость, м/с", "Источник 1", "Источник 2", "Источник 3", "Источник 4",
    "Источник 5", "Остальные, %", "Примечание"};
// ShowPointResults puts these in columns 8 to 12, the rest in column 13 and the note in column 14.
// Another count here needs the titles and those two column numbers changed with it.
constexpr int kLargestSources = 5;

const char* const kVerdictTitles[] = {"Зона", "Вещество или группа", "Наибольшая доля ПДК с фоном",
                                      "Точка", "Вывод"};

// The maxima table's columns.
const char* const kMaximaTitles[] = {"Вещество или группа", "Максимум, мг/м³", "Доли ПДК",
                                     "С фоном, мг/м³",      "С фоном, доли ПДК", "x, м",
                                     "y, м",                "Ветер, °",          "Скорость, м/с"};

}  // namespace

// One calculation, shared by the window's thread and the worker. While it runs they meet through
// the progress counters, the cancel flag and `finished`; the other results may be read once
// `finished` is seen. The worker holds a plain pointer to this object, so its thread has to be
// joined before the object goes.
struct MapWindow::Run {
  MapSettings settings;  // what it calculates, shown with its map
  MapProgress progress;
  // Stored last by the worker with release order and loaded by PollRun with acquire order, so
  // whoever sees true also sees the outcome or the failure written before it.
  std::atomic<bool> finished{false};
  // Stays empty when the calculation was cancelled or failed; `failure` tells the two apart.
  std::optional<MapOutcome> outcome;
  // An exception that left the thread's function would end the program, so it is carried here and
  // thrown again on the window's thread.
  std::exception_ptr failure;
  // Started just before the thread. It times both the wait before the progress bar appears and the
  // seconds told with the result.
  QElapsedTimer clock;
  // Destroying a thread that is still joinable ends the program, so both PollRun and StopRun join
  // it first.
  std::thread thread;
};

// The controls come first, then the plan, the store and the settings file, since each of these
// needs what the one before it gave. Nothing is calculated here: the window opens with the
// settings alone.
MapWindow::MapWindow(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("MapForm"));
  setWindowTitle(QStringLiteral("Карта приземных концентраций"));
  SetBorder(Border::Sizeable);
  SetClientSize(1180, 760);

  // The controls are made in the order of the tab chain: what is shown and the map, the side
  // panel's groups from the top, then the lines below the map.
  MapView = new PlanView(this);
  MapView->setObjectName(QStringLiteral("MapView"));
  MapView->setMinimumSize(420, 300);
  QScrollArea* side = BuildSidePanel();
  BuildResults();
  QLayout* outer = Arrange(side);
  ConnectHandlers();
  poll_.setInterval(kPollMilliseconds);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The first export is offered in the documents folder, or in the home folder when the system
  // names one that does not exist. ExportClick later replaces this with the folder last chosen.
  exportFolder_ = QFileInfo(documents).isDir() ? documents : QDir::homePath();

  // LoadPlan and ReadStore have to come before the defaults, which are made from the plan's size
  // and the store's second emissions.
  LoadPlan();
  ReadStore();
  const MapSettings defaults = ProgramDefaults(plan_.width(), plan_.height(), second_);
  LoadedMapSettings loaded = ReadMapSettings(MapSettingsPath(), defaults, second_);
  // The plan is the picture this window has, whatever the file says.
  loaded.settings.planWidth = plan_.width();
  loaded.settings.planHeight = plan_.height();
  fileNotice_ = Text(loaded.notice);
  if (loaded.fromShares) {
    // Read once as emissions, then kept in the new form.
    QString saved = QStringLiteral("файл сохранён в новом виде");
    // A failed write does not stop the window from opening. The emissions are used in this run,
    // the notice tells of the failure, and a file still in its old form is converted again at the
    // next start.
    try {
      WriteMapSettings(MapSettingsPath(), loaded.settings);
    } catch (const Error& e) {
      saved = QStringLiteral("сохранить его не удалось: %1").arg(Text(e.what()));
    }
    if (!fileNotice_.isEmpty()) fileNotice_ += u' ';
    fileNotice_ += QStringLiteral(
                       "Файл karta.ini прежнего вида: доли источников пересчитаны в выбросы, г/с "
                       "(M = доля × секундный выброс вещества); %1.")
                       .arg(saved);
  }
  // From here on the tables and fields are the settings; `loaded` itself is not kept, and
  // SettingsInFields reads everything back from the controls.
  Fill(loaded.settings);
  ShowMaxima();
  StatusLabel->setText(fileNotice_.isEmpty() ? planNotice_ : fileNotice_);
  // A scale of zero or less from the file is replaced by 1 for the picture alone; the scale field
  // still shows the file's figure for CheckCells to judge.
  MapView->SetPlan(plan_, loaded.settings.scale > 0 ? loaded.settings.scale : 1);
  // FillSources fills its tables with their signals blocked and does not touch the picture, so the
  // markers have to be sent separately.
  ShowTableSources();
  // The least size is settled once, before the window first shows; texts that come and go
  // later do not move it.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(outer->minimumSize());
}

// The plan is the isoline picture's backdrop, looked up in the working directory; without
// it the map is drawn on a blank of the picture's size.
void MapWindow::LoadPlan() {
  try {
    plan_ = LoadBitmap(kPlanFile);
  } catch (const Error& e) {
    planNotice_ = QStringLiteral("План %1 не прочитан (%2): карта строится без него.")
                      .arg(kPlanFile, Text(e.what()));
  }
  // After this plan_ is not null, whether the file failed or gave an empty picture, so its width
  // and height can be used elsewhere without a test.
  if (plan_.isNull()) {
    plan_ = QImage(kPlanWidth, kPlanHeight, QImage::Format_RGB32);
    plan_.fill(Qt::white);
  }
}

// The pollutants' names and ПДК, and the site's second emissions, as the store has them now.
void MapWindow::ReadStore() {
  IniFile store(ResultsStorePath());
  const char separator = DecimalSeparator();
  store_ = ReadStorePollutants(store, std::string(1, separator));
  // Pollutants are numbered from 1, here and in the tables. A second emission whose text is not a
  // number counts as 0.
  for (int p = 1; p <= kPollutantCount; ++p)
    second_[p] = NumberIn(ReadEntry(store, kSecondSection, p), separator).value_or(0);
  store.Release();
}

MapWindow::~MapWindow() {
  // The worker has to be joined while the controls still exist, because StopRun goes on to write
  // to the labels and buttons.
  StopRun();
  // Taking the window down takes the focus from the direction or spacing field, whose leaving this
  // window, half gone by then, can no longer handle.
  DirectionEdit->disconnect(this);
  SpacingEdit->disconnect(this);
  // So does a cell editor left open, whose text its table takes as it goes.
  for (QTableWidget* grid :
       {SourcesGrid, EmissionsGrid, BackgroundGrid, GroupsGrid, PointsGrid, ZonesGrid})
    grid->disconnect(this);
}

void MapWindow::FormShow() {
  // The names and ПДК come from the store, as the other windows show them.
  ReadStore();
  ShowPollutants();
  // The cells are weighed against the store's figures as well, so a change there can raise or
  // clear a message without an edit here.
  CheckCells();
}

// Puts the store's names into the emission headers and the background table, leaving the figures
// typed there alone. Without a map the list of what is shown is made anew with its choice kept;
// with one, the list stays as it is, since its items stand for the fields of the outcome.
void MapWindow::ShowPollutants() {
  for (int p = 1; p <= kPollutantCount; ++p) {
    const int column = p;
    // A long name takes two lines of the header, parted at its middle blank.
    QString title = Text(EmissionTitle(store_, p));
    // The blank nearest the middle becomes the line break, and the earlier one wins a tie. In a
    // title of 20 characters with blanks at 4 and 12 the middle is 10, the distances are 6 and 2,
    // and the break goes to 12.
    const qsizetype middle = title.size() / 2;
    qsizetype blank = -1;
    for (qsizetype k = 0; k < title.size(); ++k)
      if (title[k] == u' ' && (blank < 0 || std::abs(k - middle) < std::abs(blank - middle)))
        blank = k;
    // A title without a blank keeps −1 and stays on one line; a blank at the very start is not
    // turned into a break either.
    if (blank > 0) title[blank] = u'\n';
    EmissionsGrid->setHorizontalHeaderItem(column, new QTableWidgetItem(title));
    // Setting an item makes the table report a changed cell, and the program's own filling is not
    // to be taken for the user's edit.
    const QSignalBlocker block(BackgroundGrid);
    BackgroundGrid->setItem(p - 1, 0, FixedItem(Text(PollutantName(store_, p))));
    BackgroundGrid->setItem(
        p - 1, 1,
        FixedItem(store_.pdkProblem[p].empty() ? ShownNumber(store_.pdk[p]) : QStringLiteral("нет")));
  }
  if (!outcome_) {
    ListShownAgain();
  } else {
    ShowMaxima();
  }
}

// Writes a whole set of settings into the controls; SettingsInFields is the way back. The groups'
// table has to be filled before the list of what is shown, which takes the groups' names from it.
void MapWindow::Fill(const MapSettings& m) {
  const MapRequest& r = m.request;
  FillSources(r.sources);
  {
    const QSignalBlocker block(BackgroundGrid);
    for (int p = 1; p <= kPollutantCount; ++p)
      BackgroundGrid->setItem(p - 1, 2, new QTableWidgetItem(ShownNumber(r.background[p])));
  }
  {
    const QSignalBlocker block(GroupsGrid);
    GroupsGrid->setRowCount(static_cast<int>(r.groups.size()));
    for (std::size_t k = 0; k < r.groups.size(); ++k)
      FillGroupRow(static_cast<int>(k), r.groups[k]);
  }
  TvEdit->setText(ShownNumber(r.weather.Tv));
  AEdit->setText(ShownNumber(r.weather.A));
  EtaEdit->setText(ShownNumber(r.weather.eta));
  FEdit->setText(ShownNumber(r.weather.F));
  // The button pairs carry what an optional holds in the request: no direction means all of them,
  // and no speed means the dangerous one. The figure beside an unchosen button is a filler that
  // SettingsInFields does not read.
  AllDirectionsButton->setChecked(!r.wind.direction);
  OneDirectionButton->setChecked(r.wind.direction.has_value());
  DirectionEdit->setText(ShownNumber(r.wind.direction.value_or(0)));
  DangerousSpeedButton->setChecked(!r.wind.speed);
  OneSpeedButton->setChecked(r.wind.speed.has_value());
  SpeedEdit->setText(ShownNumber(r.wind.speed.value_or(1)));
  UStarEdit->setText(ShownNumber(r.wind.uStar));
  StepEdit->setText(ShownNumber(r.step));
  LevelsEdit->setText(Text(LevelsText(r.levels, DecimalSeparator())));
  FillPlaces(m.places);
  // The report's lines have no fields in this window; they wait here for the report dialog and for
  // the next time the settings are written.
  report_ = m.report;
  ScaleEdit->setText(ShownNumber(m.scale));
  StarXEdit->setText(ShownNumber(m.starX));
  StarYEdit->setText(ShownNumber(m.starY));
  ShowPollutants();
  // This has to follow ShowPollutants, which lists the items again with the choice the box had
  // before; here the choice of the settings takes over.
  ListShown(m.pollutant, m.group);
  CheckCells();
}

// Replaces the whole content of both source tables. Row k of one and row k of the other are the
// same source, so their row counts have to change together, here and wherever a row is added or
// removed.
void MapWindow::FillSources(const std::vector<SiteSource>& sources) {
  const QSignalBlocker block(SourcesGrid);
  const QSignalBlocker blockEmissions(EmissionsGrid);
  SourcesGrid->setRowCount(static_cast<int>(sources.size()));
  EmissionsGrid->setRowCount(static_cast<int>(sources.size()));
  for (std::size_t k = 0; k < sources.size(); ++k) FillSourceRow(static_cast<int>(k), sources[k]);
}

// Fills a row that exists already in both tables, with the callers blocking the tables' signals
// around it.
void MapWindow::FillSourceRow(int row, const SiteSource& s) {
  SourcesGrid->setItem(row, SourceColumn::kName, new QTableWidgetItem(Text(s.name)));
  ShowWholeName(row);
  SourcesGrid->setItem(row, SourceColumn::kKind, new QTableWidgetItem(Text(KindName(s.kind))));
  // The numeric columns start at kX and kSourceNumbers lists the matching members of SiteSource in
  // the same order, so column c is member c − kX. Reordering either one alone would put figures
  // under the wrong heading.
  for (int c = SourceColumn::kX; c < kSourceColumns; ++c)
    SourcesGrid->setItem(
        row, c, new QTableWidgetItem(ShownNumber(s.*kSourceNumbers[c - SourceColumn::kX])));
  EmissionsGrid->setItem(row, 0, FixedItem(Text(s.name)));
  EmissionsGrid->item(row, 0)->setToolTip(Text(s.name));
  for (int p = 1; p <= kPollutantCount; ++p)
    EmissionsGrid->setItem(row, p, new QTableWidgetItem(ShownNumber(s.M[p])));
  // This comes last because it reads the kind's cell and sets flags on the number cells, which
  // have to exist by then.
  ShowKind(row);
}

void MapWindow::FillPlaces(const AssessmentPlaces& places) {
  const char separator = DecimalSeparator();
  {
    const QSignalBlocker block(PointsGrid);
    PointsGrid->setRowCount(static_cast<int>(places.points.size()));
    for (std::size_t k = 0; k < places.points.size(); ++k)
      FillPointRow(static_cast<int>(k), places.points[k]);
  }
  {
    const QSignalBlocker block(ZonesGrid);
    ZonesGrid->setRowCount(static_cast<int>(places.zones.size()));
    for (std::size_t k = 0; k < places.zones.size(); ++k)
      FillZoneRow(static_cast<int>(k), places.zones[k]);
  }
  // The spacing has to stand in its field before ShowTablePlaces, which reads it to work out the
  // points along the boundaries.
  SpacingEdit->setText(Text(NumberText(places.boundarySpacing, separator)));
  ShowTablePlaces();
}

void MapWindow::FillPointRow(int row, const MapPoint& p) {
  PointsGrid->setItem(row, PointColumn::kName, new QTableWidgetItem(Text(p.name)));
  PointsGrid->setItem(row, PointColumn::kX, new QTableWidgetItem(ShownNumber(p.x)));
  PointsGrid->setItem(row, PointColumn::kY, new QTableWidgetItem(ShownNumber(p.y)));
  PointsGrid->setItem(row, PointColumn::kKind, new QTableWidgetItem(Text(PointKindName(p.kind))));
}

void MapWindow::FillZoneRow(int row, const MapZone& z) {
  ZonesGrid->setItem(row, ZoneColumn::kName, new QTableWidgetItem(Text(z.name)));
  ZonesGrid->setItem(row, ZoneColumn::kKind, new QTableWidgetItem(Text(ZoneKindName(z.kind))));
  const QString vertices = Text(VerticesText(z.vertices, DecimalSeparator()));
  auto* item = new QTableWidgetItem(vertices);
  // The list of vertices is soon wider than its column, so the tooltip shows it whole.
  item->setToolTip(vertices);
  ZonesGrid->setItem(row, ZoneColumn::kVertices, item);
}

void MapWindow::FillGroupRow(int row, const SummationGroup& g) {
  GroupsGrid->setItem(row, GroupColumn::kName, new QTableWidgetItem(Text(g.name)));
  GroupsGrid->setItem(row, GroupColumn::kMembers, new QTableWidgetItem(Text(MembersText(g.members))));
}

// A name that its column cuts short reads whole as its tooltip.
void MapWindow::ShowWholeName(int row) {
  // Setting a tooltip counts as a change of the item. Unblocked, it would be reported as an edit
  // and lead back into CellChanged, which calls this method.
  const QSignalBlocker block(SourcesGrid);
  if (QTableWidgetItem* name = SourcesGrid->item(row, SourceColumn::kName))
    name->setToolTip(name->text());
}

// Opens for editing the number cells that count for the row's kind and greys the others, whose
// figures stay in place for when the kind is changed back. While the kind does not read, the whole
// row stays open.
void MapWindow::ShowKind(int row) {
  const std::optional<SourceKind> kind = KindNamed(Utf8(Cell(SourcesGrid, row, SourceColumn::kKind)));
  const QSignalBlocker block(SourcesGrid);
  for (int c = SourceColumn::kX; c < kSourceColumns; ++c) {
    QTableWidgetItem* item = SourcesGrid->item(row, c);
    if (!item) continue;
    const bool counts = !kind || ColumnCounts(c, *kind);
    item->setFlags(counts ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                          : Qt::ItemIsSelectable);
  }
}

// Lets the checks see a cell as it is being typed: for the cell with the open editor the editor's
// text stands in for the table's, which changes only when the edit ends.
QString MapWindow::CellText(const QTableWidget* grid, int row, int column,
                            const Typed& typed) const {
  if (grid == typed.grid && row == typed.row && column == typed.column) return typed.text;
  return Cell(grid, row, column);
}

void MapWindow::CheckCells() { CheckCellsTyping({}); }

// Finds the first problem in the window's order: sources with their emissions, background, groups,
// fields, levels, places. Each step is skipped once a problem is known, so the label shows one
// message at a time, and the calculate button follows from the same result.
void MapWindow::CheckCellsTyping(const Typed& typed) {
  const char separator = DecimalSeparator();
  // The gas is compared with the air while the air's field holds a temperature it may.
  const std::string air = Utf8(TvEdit->text());
  const std::optional<double> airTemperature =
      FieldProblem(MapField::kTv, air, separator) ? std::nullopt : NumberIn(air, separator);
  const std::string F = Utf8(FEdit->text());
  // While the settling coefficient does not read, the check of an area's size is left out; the
  // coefficient's own message comes further down, when its field is checked.
  const std::optional<double> settling =
      FieldProblem(MapField::kF, F, separator) ? std::nullopt : NumberIn(F, separator);
  std::optional<std::string> problem;
  bool emits = false;
  for (int row = 0; row < SourcesGrid->rowCount() && !problem; ++row) {
    const std::string kindText = Utf8(CellText(SourcesGrid, row, SourceColumn::kKind, typed));
    // A kind that does not read is weighed as a hot point, so that the row's other cells can still
    // be checked; the kind's own cell is checked in the same loop.
    const SourceKind kind = KindNamed(kindText).value_or(SourceKind::kHotPoint);
    for (int c = 0; c < kSourceColumns && !problem; ++c)
      problem = SourceCellProblem(row, c, Utf8(CellText(SourcesGrid, row, c, typed)), separator,
                                  kind, airTemperature);
    // An area's size is weighed with its height and a settling coefficient that is one.
    if (!problem && kind == SourceKind::kArea && settling) {
      // The cells of the row have passed by now, so these texts are known to read as numbers. Only
      // the figures that AreaSizeFault is to weigh are put into this source.
      SiteSource area;
      area.kind = kind;
      area.H = TextToNumber(Utf8(CellText(SourcesGrid, row, SourceColumn::kH, typed)), separator);
      area.length =
          TextToNumber(Utf8(CellText(SourcesGrid, row, SourceColumn::kLength, typed)), separator);
      area.width =
          TextToNumber(Utf8(CellText(SourcesGrid, row, SourceColumn::kWidth, typed)), separator);
      if (auto fault = AreaSizeFault(area, *settling))
        problem = "Строка " + std::to_string(row + 1) + ", «" +
                  kSourceColumnTitles[SourceColumn::kLength] + "»: " + *fault;
    }
    for (int p = 1; p <= kPollutantCount && !problem; ++p) {
      const std::string text = Utf8(CellText(EmissionsGrid, row, p, typed));
      problem = EmissionCellProblem(row, p, text, separator, store_);
      // One figure above zero in the whole table is enough: with emissions of 0, 0 and 0,3 the
      // flag turns true at the third and stays so.
      if (!problem) emits = emits || TextToNumber(text, separator) > 0;
    }
  }
  // An empty table also emits nothing, so this test has to come first for the user to be told to
  // add a source.
  if (!problem && SourcesGrid->rowCount() == 0) problem = "Добавьте хотя бы один источник.";
  if (!problem && !emits) problem = kNothingEmitted;
  for (int p = 1; p <= kPollutantCount && !problem; ++p)
    problem = BackgroundCellProblem(p, Utf8(CellText(BackgroundGrid, p - 1, 2, typed)), separator,
                                    store_);
  for (int row = 0; row < GroupsGrid->rowCount() && !problem; ++row)
    problem = GroupCellProblem(row, GroupColumn::kMembers,
                               Utf8(CellText(GroupsGrid, row, GroupColumn::kMembers, typed)),
                               store_);
  // Then the fields, in the order of the tab chain; a direction or speed not chosen is not read.
  const auto check = [&](const QLineEdit* edit, MapField field) {
    if (!problem) problem = FieldProblem(field, Utf8(edit->text()), separator);
  };
  check(TvEdit, MapField::kTv);
  check(AEdit, MapField::kA);
  check(EtaEdit, MapField::kEta);
  check(FEdit, MapField::kF);
  if (OneDirectionButton->isChecked()) check(DirectionEdit, MapField::kDirection);
  if (OneSpeedButton->isChecked()) check(SpeedEdit, MapField::kSpeed);
  check(UStarEdit, MapField::kUStar);
  check(StepEdit, MapField::kStep);
  if (!problem) problem = LevelsProblem(Utf8(LevelsEdit->text()), separator);
  check(ScaleEdit, MapField::kScale);
  check(StarXEdit, MapField::kStarX);
  check(StarYEdit, MapField::kStarY);
  if (!problem) problem = PlacesCellProblem(typed);
  CellMessageLabel->setText(problem ? Text(*problem) : QString());
  // Both conditions matter: a check made while a calculation runs must not open the button again,
  // and ShowIdle relies on this line to open it afterwards.
  CalculateButton->setEnabled(!problem && !Calculating());
}

void MapWindow::CellChanged(int row, int column) {
  if (column == SourceColumn::kName) {
    QTableWidgetItem* item = SourcesGrid->item(row, column);
    if (!item) return;
    // The name is brought to the form in which the settings will hold it, and the cell is
    // rewritten only when that differs from what was typed.
    const QString trimmed = Text(SourceName(Utf8(item->text())));
    if (trimmed != item->text()) {
      const QSignalBlocker block(SourcesGrid);
      item->setText(trimmed);
    }
    const QSignalBlocker block(EmissionsGrid);
    // The emissions table repeats the name in a fixed cell, so this is where a new name reaches
    // it.
    if (QTableWidgetItem* name = EmissionsGrid->item(row, 0)) {
      name->setText(trimmed);
      name->setToolTip(trimmed);
    }
    ShowWholeName(row);
  }
  if (column == SourceColumn::kKind) ShowKind(row);
  ShowTableSources();
  CheckCells();
}

void MapWindow::ShowDirectionWithin360() {
  const std::string text = Utf8(DirectionEdit->text());
  const auto v = NumberIn(text, DecimalSeparator());
  // Text that does not read, or lies outside the field's bounds, is left as typed, for the field's
  // own message to deal with.
  if (!v || FieldProblem(MapField::kDirection, text, DecimalSeparator())) return;
  const double within = DirectionWithin360(*v);
  // The field is rewritten only when the value changes, so a direction already in range keeps the
  // form the user gave it.
  if (within != *v) DirectionEdit->setText(ShownNumber(within));
}

// Sends the picture what can be drawn from the table as it stands, without failing: a row half
// typed does not take the other markers away. The stricter reading is done by SettingsInFields.
void MapWindow::ShowTableSources() {
  const char separator = DecimalSeparator();
  std::vector<SiteSource> sources;
  for (int row = 0; row < SourcesGrid->rowCount(); ++row) {
    SiteSource s;
    s.name = SourceName(Utf8(Cell(SourcesGrid, row, SourceColumn::kName)));
    s.kind = KindNamed(Utf8(Cell(SourcesGrid, row, SourceColumn::kKind))).value_or(SourceKind::kHotPoint);
    bool placed = true;
    for (int c = SourceColumn::kX; c < kSourceColumns; ++c) {
      const auto v = NumberIn(Utf8(Cell(SourcesGrid, row, c)), separator);
      // A rectangle that cannot be read is drawn as its centre alone.
      if (v) s.*kSourceNumbers[c - SourceColumn::kX] = *v;
      else if (c == SourceColumn::kX || c == SourceColumn::kY) placed = false;
      else if (c == SourceColumn::kLength || c == SourceColumn::kWidth) s.kind = SourceKind::kHotPoint;
    }
    // A rectangle needs both sides above zero; with 20 by 0 only the centre is drawn.
    if (s.kind == SourceKind::kArea && !(s.length > 0 && s.width > 0)) s.kind = SourceKind::kHotPoint;
    // Rows without a readable place are left out, so a marker's number can be lower than its row;
    // SourceDragged counts in the same way to find the row again.
    if (placed) sources.push_back(std::move(s));
  }
  MapView->SetSources(sources);
}

void MapWindow::SourceDragged(int source, double x, double y) {
  // The markers are the table's rows in their order, each row whose place reads.
  int row = -1;
  // The ++k stands last in the condition, so it counts only rows whose x and y both read. With
  // three rows and the middle one unreadable, marker 1 is found at row 2: k becomes 0 at row 0,
  // stays 0 at row 1 and becomes 1 at row 2.
  for (int r = 0, k = -1; r < SourcesGrid->rowCount(); ++r) {
    const char separator = DecimalSeparator();
    if (NumberIn(Utf8(Cell(SourcesGrid, r, SourceColumn::kX)), separator) &&
        NumberIn(Utf8(Cell(SourcesGrid, r, SourceColumn::kY)), separator) && ++k == source) {
      row = r;
      break;
    }
  }
  if (row < 0) return;
  {
    // The two cells change as one move. With signals on, the first would be reported while the
    // source had its new x and its old y.
    const QSignalBlocker block(SourcesGrid);
    SourcesGrid->item(row, SourceColumn::kX)->setText(ShownNumber(x));
    SourcesGrid->item(row, SourceColumn::kY)->setText(ShownNumber(y));
  }
  SourcesGrid->setCurrentCell(row, SourceColumn::kX);
  ShowTableSources();
  CheckCells();
}

// Checks in three steps: each cell of the points and zones, the spacing, then the places as a
// whole.
std::optional<std::string> MapWindow::PlacesCellProblem(const Typed& typed) const {
  const char separator = DecimalSeparator();
  std::optional<std::string> problem;
  for (int row = 0; row < PointsGrid->rowCount() && !problem; ++row)
    for (int c = 0; c < kPointColumns && !problem; ++c)
      problem = PointCellProblem(row, c, Utf8(CellText(PointsGrid, row, c, typed)), separator);
  for (int row = 0; row < ZonesGrid->rowCount() && !problem; ++row)
    for (int c = 0; c < kZoneColumns && !problem; ++c)
      problem = ZoneCellProblem(row, c, Utf8(CellText(ZonesGrid, row, c, typed)), separator);
  if (!problem) problem = SpacingProblem(Utf8(SpacingEdit->text()), separator);
  // PlacesRead takes kinds and vertices for granted, so it may not be reached while a single cell
  // is still in doubt.
  if (problem) return problem;
  // Then each zone as a polygon, and the count of the points the boundaries make.
  return PlacesProblem(PlacesRead(typed));
}

// Needs PlacesCellProblem's cell checks to have passed for the same `typed`: the kinds and
// vertices are taken from their optionals without a test.
AssessmentPlaces MapWindow::PlacesRead(const Typed& typed) const {
  const char separator = DecimalSeparator();
  AssessmentPlaces places;
  for (int row = 0; row < PointsGrid->rowCount(); ++row) {
    MapPoint p;
    p.name = SourceName(Utf8(CellText(PointsGrid, row, PointColumn::kName, typed)));
    p.x = TextToNumber(Utf8(CellText(PointsGrid, row, PointColumn::kX, typed)), separator);
    p.y = TextToNumber(Utf8(CellText(PointsGrid, row, PointColumn::kY, typed)), separator);
    p.kind = *PointKindNamed(Utf8(CellText(PointsGrid, row, PointColumn::kKind, typed)));
    places.points.push_back(std::move(p));
  }
  for (int row = 0; row < ZonesGrid->rowCount(); ++row) {
    MapZone z;
    z.name = SourceName(Utf8(CellText(ZonesGrid, row, ZoneColumn::kName, typed)));
    z.kind = *ZoneKindNamed(Utf8(CellText(ZonesGrid, row, ZoneColumn::kKind, typed)));
    z.vertices =
        *VerticesIn(Utf8(CellText(ZonesGrid, row, ZoneColumn::kVertices, typed)), separator);
    places.zones.push_back(std::move(z));
  }
  places.boundarySpacing = TextToNumber(Utf8(SpacingEdit->text()), separator);
  return places;
}

// The strict reading of the places as the tables hold them, without a cell still being typed; the
// first problem is thrown as the error's message.
AssessmentPlaces MapWindow::PlacesInFields() const {
  if (const auto problem = PlacesCellProblem({})) throw Error(*problem);
  return PlacesRead({});
}

// Draws the zones and points as far as they read. There are two sources for the points: the
// calculated ones with their shares while the tables still match the map, or the tables
// themselves, then without shares.
void MapWindow::ShowTablePlaces() {
  const char separator = DecimalSeparator();
  // Every zone as far as its vertices read; the points as far as their places do.
  AssessmentPlaces places;
  for (int row = 0; row < ZonesGrid->rowCount(); ++row) {
    MapZone z;
    z.name = SourceName(Utf8(Cell(ZonesGrid, row, ZoneColumn::kName)));
    z.kind = ZoneKindNamed(Utf8(Cell(ZonesGrid, row, ZoneColumn::kKind))).value_or(ZoneKind::kSzz);
    const auto vertices = VerticesIn(Utf8(Cell(ZonesGrid, row, ZoneColumn::kVertices)), separator);
    if (!vertices) continue;
    z.vertices = *vertices;
    places.zones.push_back(std::move(z));
  }
  std::vector<double> shares;
  std::vector<MapPoint> points;
  QString pointsTitle;
  // The order of the three tests matters: PlacesInFields throws on a problem, so the check before
  // it has to find none. Once a point or zone is edited the comparison fails and the old shares
  // disappear from the picture; restoring the same places brings them back.
  if (outcome_ && !PlacesCellProblem({}) && PlacesInFields() == used_.places) {
    // The points calculated, each by its largest share over every field.
    for (const PointResult& r : outcome_->points) {
      points.push_back(r.point);
      // Share k belongs to point k, so both lists have to grow in the same step.
      shares.push_back(LargestShare(r));
    }
    pointsTitle = QStringLiteral("Точки: наибольшая доля ПДК с фоном");
  } else {
    for (int row = 0; row < PointsGrid->rowCount(); ++row) {
      const auto x = NumberIn(Utf8(Cell(PointsGrid, row, PointColumn::kX)), separator);
      const auto y = NumberIn(Utf8(Cell(PointsGrid, row, PointColumn::kY)), separator);
      if (!x || !y) continue;
      points.push_back({SourceName(Utf8(Cell(PointsGrid, row, PointColumn::kName))), *x, *y,
                        PointKindNamed(Utf8(Cell(PointsGrid, row, PointColumn::kKind)))
                            .value_or(PointKind::kCalculation)});
    }
    // With the boundary's own points while the boundary and the spacing hold.
    if (!PlacesCellProblem({})) {
      // This replaces the points gathered above. They remain as they are only while something in
      // the places does not read.
      points = CalculationPoints(PlacesInFields());
    }
  }
  MapView->SetPlaces(std::move(places.zones), std::move(points), std::move(shares), pointsTitle);
}

void MapWindow::AddPointAt(PlanPoint at) {
  const int row = PointsGrid->rowCount();
  {
    const QSignalBlocker block(PointsGrid);
    PointsGrid->insertRow(row);
    // The name follows from the row count: with two points in the table row is 2 and the new one
    // is called Т3.
    FillPointRow(row, {"Т" + std::to_string(row + 1), at.x, at.y, PointKind::kCalculation});
  }
  PointsGrid->setCurrentCell(row, PointColumn::kName);
  ShowTablePlaces();
  CheckCells();
}

// The new point starts at the plan's star. Star() throws when the star's or the scale's field does
// not read, and the table is then left as it was.
void MapWindow::AddPointClick() { AddPointAt(Star()); }

void MapWindow::RemovePointClick() {
  const int row = PointsGrid->currentRow();
  // The row is −1 when the table has no current cell, and there is nothing to remove.
  if (row < 0) return;
  PointsGrid->removeRow(row);
  ShowTablePlaces();
  CheckCells();
}

void MapWindow::AddZoneClick() {
  const int row = ZonesGrid->rowCount();
  // The first zone is the СЗЗ, those after it residential.
  const ZoneKind kind = row == 0 ? ZoneKind::kSzz : ZoneKind::kResidential;
  {
    const QSignalBlocker block(ZonesGrid);
    ZonesGrid->insertRow(row);
    // The zone starts without vertices. The second zone has row 1 and so becomes «Жилая зона 1»,
    // since the first row is the СЗЗ.
    FillZoneRow(row, {kind == ZoneKind::kSzz ? "СЗЗ" : "Жилая зона " + std::to_string(row), kind, {}});
  }
  // Making the new zone current also makes it the one to which clicks on the plan add vertices.
  ZonesGrid->setCurrentCell(row, ZoneColumn::kVertices);
  ShowTablePlaces();
  CheckCells();
}

void MapWindow::RemoveZoneClick() {
  const int row = ZonesGrid->currentRow();
  if (row < 0) return;
  ZonesGrid->removeRow(row);
  // With the last zone gone a click would have nothing to add its vertex to, so the mode ends with
  // it.
  if (ZonesGrid->rowCount() == 0 && VertexModeButton->isChecked()) EndClickMode();
  ShowTablePlaces();
  CheckCells();
}

void MapWindow::StartClickMode(QPushButton* button, const QString& what) {
  button->setChecked(true);
  MapView->SetClickMode(true);
  // The Esc shortcut is on only while a click mode is, and EndClickMode turns it off again.
  escape_->setEnabled(true);
  StatusLabel->setText(QStringLiteral("Щёлкните по карте, чтобы добавить %1; Esc — конец.").arg(what));
}

void MapWindow::PointModeClick() {
  // The button's new state has to be read first, because EndClickMode clears both buttons.
  // Clicking the active button reads false here and so just ends the mode; clicking the other one
  // switches over.
  const bool on = PointModeButton->isChecked();
  EndClickMode();
  if (on) StartClickMode(PointModeButton, QStringLiteral("точку"));
}

void MapWindow::VertexModeClick() {
  const bool on = VertexModeButton->isChecked();
  EndClickMode();
  if (!on) return;
  // Without a zone the vertices start one; without a zone chosen they go to the last.
  if (ZonesGrid->rowCount() == 0) AddZoneClick();
  if (ZonesGrid->currentRow() < 0) ZonesGrid->setCurrentCell(ZonesGrid->rowCount() - 1, 0);
  StartClickMode(VertexModeButton,
                 QStringLiteral("вершину зоне «%1»")
                     .arg(Cell(ZonesGrid, ZonesGrid->currentRow(), ZoneColumn::kName)));
}

// Leaves the window without a click mode whichever of the two was on, and does no harm when
// neither was. The status line goes back to the notice from the settings file or, without one, to
// that of the plan.
void MapWindow::EndClickMode() {
  PointModeButton->setChecked(false);
  VertexModeButton->setChecked(false);
  MapView->SetClickMode(false);
  escape_->setEnabled(false);
  StatusLabel->setText(fileNotice_.isEmpty() ? planNotice_ : fileNotice_);
}

void MapWindow::PlanClicked(double x, double y) {
  const char separator = DecimalSeparator();
  if (PointModeButton->isChecked()) {
    AddPointAt({x, y});
    return;
  }
  const int row = ZonesGrid->currentRow();
  // The zone is looked up at each click, so choosing another row in the table during the mode
  // sends the next vertices there.
  if (!VertexModeButton->isChecked() || row < 0) return;
  QTableWidgetItem* item = ZonesGrid->item(row, ZoneColumn::kVertices);
  const QString vertex = Text(VerticesText({{x, y}}, separator));
  const QString text = item->text().trimmed();
  {
    const QSignalBlocker block(ZonesGrid);
    item->setText(text.isEmpty() ? vertex : text + QStringLiteral("; ") + vertex);
    // The tooltip is copied from the finished text, so the two stay the same after each added
    // vertex.
    item->setToolTip(item->text());
  }
  ShowTablePlaces();
  CheckCells();
}

PlanPoint MapWindow::Star() const {
  return PixelOnPlan(Read(StarXEdit, MapField::kStarX), Read(StarYEdit, MapField::kStarY),
                     plan_.height(), Read(ScaleEdit, MapField::kScale));
}

// Reads the controls into settings, or throws the message of the first entry it cannot read. It
// works on what the tables hold, not on a cell still being typed, and leaves the controls
// unchanged.
MapSettings MapWindow::SettingsInFields() const {
  MapSettings m;
  MapRequest& r = m.request;
  // The item's code is positive for a pollutant and negative for a group: 3 gives pollutant 3 and
  // group 0, while −2 gives group 2, with pollutant 1 as a filler.
  const int code = ShownBox->currentData().toInt();
  m.pollutant = code > 0 ? code : 1;
  m.group = code < 0 ? -code : 0;
  m.planWidth = plan_.width();
  m.planHeight = plan_.height();
  const char separator = DecimalSeparator();
  auto fail = [](const std::optional<std::string>& problem) {
    if (problem) throw Error(*problem);
  };
  for (int row = 0; row < SourcesGrid->rowCount(); ++row) {
    SiteSource s;
    const std::string kind = Utf8(Cell(SourcesGrid, row, SourceColumn::kKind));
    // The kind comes first because it decides which of the row's other figures count.
    fail(SourceCellProblem(row, SourceColumn::kKind, kind, separator, SourceKind::kHotPoint));
    s.kind = *KindNamed(kind);
    s.name = SourceName(Utf8(Cell(SourcesGrid, row, SourceColumn::kName)));
    for (int c = SourceColumn::kX; c < kSourceColumns; ++c) {
      const std::string text = Utf8(Cell(SourcesGrid, row, c));
      // A figure that does not count for the kind is kept as long as it reads.
      if (!ColumnCounts(c, s.kind) && !NumberIn(text, separator)) continue;
      fail(SourceCellProblem(row, c, text, separator, s.kind));
      s.*kSourceNumbers[c - SourceColumn::kX] = TextToNumber(text, separator);
    }
    for (int p = 1; p <= kPollutantCount; ++p) {
      const std::string text = Utf8(Cell(EmissionsGrid, row, p));
      // Here only text that is not a number fails; a figure that reads is passed on as it is.
      if (!NumberIn(text, separator)) fail(EmissionCellProblem(row, p, text, separator, store_));
      s.M[p] = TextToNumber(text, separator);
    }
    r.sources.push_back(s);
  }
  for (int p = 1; p <= kPollutantCount; ++p) {
    const std::string text = Utf8(Cell(BackgroundGrid, p - 1, 2));
    if (!NumberIn(text, separator)) fail(BackgroundCellProblem(p, text, separator, store_));
    r.background[p] = TextToNumber(text, separator);
  }
  for (int row = 0; row < GroupsGrid->rowCount(); ++row) {
    SummationGroup g;
    g.name = SourceName(Utf8(Cell(GroupsGrid, row, GroupColumn::kName)));
    const std::string members = Utf8(Cell(GroupsGrid, row, GroupColumn::kMembers));
    // The members are taken from their optional on the next line, so text that MembersIn cannot
    // read has to have failed here.
    if (!MembersIn(members)) fail(GroupCellProblem(row, GroupColumn::kMembers, members, store_));
    g.members = *MembersIn(members);
    r.groups.push_back(g);
  }
  r.weather.Tv = Read(TvEdit, MapField::kTv);
  r.weather.A = Read(AEdit, MapField::kA);
  r.weather.eta = Read(EtaEdit, MapField::kEta);
  r.weather.F = Read(FEdit, MapField::kF);
  // With the button off the direction stays unset, which the request takes as all directions; the
  // speed below works the same way.
  if (OneDirectionButton->isChecked())
    r.wind.direction = DirectionWithin360(Read(DirectionEdit, MapField::kDirection));
  if (OneSpeedButton->isChecked()) r.wind.speed = Read(SpeedEdit, MapField::kSpeed);
  r.wind.uStar = Read(UStarEdit, MapField::kUStar);
  r.step = Read(StepEdit, MapField::kStep);
  r.levels = ParseLevels(Utf8(LevelsEdit->text()), separator);
  m.scale = Read(ScaleEdit, MapField::kScale);
  m.starX = Read(StarXEdit, MapField::kStarX);
  m.starY = Read(StarYEdit, MapField::kStarY);
  // The list may still name a group whose row has since been removed. With −3 chosen and two
  // groups left, the group becomes 0 and pollutant 1 is shown.
  if (m.group > static_cast<int>(r.groups.size())) m.group = 0;
  m.places = PlacesInFields();
  m.report = report_;
  return m;
}

void MapWindow::AddSourceClick() {
  const int row = SourcesGrid->rowCount();
  // Read before a row is inserted: if the star or the scale does not read, this throws and both
  // tables keep their rows.
  const PlanPoint star = Star();
  {
    const QSignalBlocker block(SourcesGrid);
    const QSignalBlocker blockEmissions(EmissionsGrid);
    SourcesGrid->insertRow(row);
    EmissionsGrid->insertRow(row);
    FillSourceRow(row, SiteStackAt("Источник " + std::to_string(row + 1), star));
  }
  SourcesGrid->setCurrentCell(row, SourceColumn::kName);
  ShowTableSources();
  CheckCells();
}

void MapWindow::RemoveSourceClick() {
  const int row = SourcesGrid->currentRow();
  if (row < 0) return;
  SourcesGrid->removeRow(row);
  // The emissions row goes with its source; otherwise the rows below would give their emissions to
  // the wrong sources.
  EmissionsGrid->removeRow(row);
  ShowTableSources();
  CheckCells();
}

void MapWindow::FromPassClick() {
  // The reader may not have been set, and it may have nothing to give; both end in the same
  // message, with the table untouched.
  const std::optional<PassEmissions> pass = passReader_ ? passReader_() : std::nullopt;
  if (!pass) {
    throw Error(
        "Сначала рассчитайте все 18 источников в окне «Расчет источников выделения ЗВ»: таблица "
        "заполняется выбросами последнего полного расчёта.");
  }
  // The sources in the table are replaced, not added to. The star is read before FillSources
  // starts, so a failure there costs nothing.
  FillSources(PassSources(pass->second, pass->names, Star()));
  ShowTableSources();
  CheckCells();
}

void MapWindow::AddGroupClick() {
  const int row = GroupsGrid->rowCount();
  {
    const QSignalBlocker block(GroupsGrid);
    GroupsGrid->insertRow(row);
    FillGroupRow(row, {"Группа " + std::to_string(row + 1), {}});
  }
  GroupsGrid->setCurrentCell(row, GroupColumn::kMembers);
  CheckCells();
}

void MapWindow::RemoveGroupClick() {
  const int row = GroupsGrid->currentRow();
  if (row < 0) return;
  GroupsGrid->removeRow(row);
  CheckCells();
}

void MapWindow::ListShownAgain() {
  // The choice is read from the box before ListShown clears it.
  const int code = ShownBox->currentData().toInt();
  ListShown(code > 0 ? code : 1, code < 0 ? -code : 0);
}

// Lists the outcome's fields when there is a map, otherwise the pollutants and the groups now in
// the table. An item's code, not its position, tells what it is, and a choice no longer in the
// list falls back to the first item.
void MapWindow::ListShown(int pollutant, int group) {
  // Clearing and filling the box changes its current item several times; callers that need the
  // picture renewed do that themselves afterwards.
  const QSignalBlocker block(ShownBox);
  ShownBox->clear();
  int current = 0;
  if (outcome_) {
    // The items have to follow the order of the fields, as ShownField takes the box's index for
    // the field's.
    for (std::size_t k = 0; k < outcome_->fields.size(); ++k) {
      const FieldFacts f = outcome_->Facts(k);
      const MapFieldRef ref = outcome_->fields[k];
      const int code = ref.group ? GroupCode(outcome_->map.groups[ref.index].group) : f.pollutant;
      ShownBox->addItem(ref.group ? QStringLiteral("группа «%1»").arg(Text(f.name)) : Text(f.name),
                        code);
      // Groups count from 1 in the settings and from 0 in GroupCode: group 2 is index 1, whose
      // code is −2, so the code is compared with −group.
      if ((group > 0 && code == -group) || (group == 0 && code == pollutant))
        current = static_cast<int>(k);
    }
  } else {
    for (int p = 1; p <= kPollutantCount; ++p) {
      ShownBox->addItem(Text(PollutantName(store_, p)), p);
      if (group == 0 && p == pollutant) current = p - 1;
    }
    for (int row = 0; row < GroupsGrid->rowCount(); ++row) {
      const QString name = Text(SourceName(Utf8(Cell(GroupsGrid, row, GroupColumn::kName))));
      ShownBox->addItem(QStringLiteral("группа «%1»").arg(name), GroupCode(static_cast<std::size_t>(row)));
      if (group == row + 1) current = ShownBox->count() - 1;
    }
  }
  ShownBox->setCurrentIndex(current);
}

std::optional<std::size_t> MapWindow::ShownField() const {
  if (!outcome_ || ShownBox->currentIndex() < 0) return std::nullopt;
  return static_cast<std::size_t>(ShownBox->currentIndex());
}

// Everything that can throw over the user's entries happens before the thread starts, so a failure
// leaves the map on show and the buttons as they were.
void MapWindow::CalculateClick() {
  if (Calculating()) return;
  ShowDirectionWithin360();
  // The store is read again because its ПДК and names may have changed since the window was shown,
  // and the calculation has to use the present ones.
  ReadStore();
  ShowPollutants();
  const MapSettings settings = SettingsInFields();
  const SiteMapRequest request = SettingsRequest(settings, store_, DecimalSeparator());

  // The settings are kept with every calculation; a file that cannot be written only
  // costs them at the next start.
  fileNotice_.clear();
  try {
    WriteMapSettings(MapSettingsPath(), settings);
  } catch (const Error& e) {
    fileNotice_ = QStringLiteral("Настройки карты не сохранены: %1.").arg(Text(e.what()));
  }
  StatusLabel->setText(fileNotice_);

  auto run = std::make_unique<Run>();
  run->settings = settings;
  run->clock.start();
  // The worker gets the object's own address. Moving the unique_ptr, here into run_ and later out
  // of it in PollRun, does not move the object, so the address stays good.
  Run* r = run.get();
  // The worker gets copies of the request, the store's figures, the levels and the places, and
  // touches no member of the window. The user can therefore go on editing while it runs.
  run->thread = std::thread([r, request, store = store_, levels = settings.request.levels,
                             places = settings.places]() {
    try {
      const unsigned threads = std::thread::hardware_concurrency();
      SiteMap map = ComputeSiteMap(request, threads, &r->progress);
      // A cancelled map leaves the outcome empty, which PollRun reads as a stopped run. Only
      // ComputeSiteMap is given the progress and its cancel flag; the steps below run to their end
      // once the map is complete.
      if (!map.cancelled) {
        // The values are matched to the members by position, so the order of MapOutcome's members
        // matters here. The empty ones are filled in below, and the seconds by PollRun.
        MapOutcome outcome{request, std::move(map), store, {}, {}, levels, 0, {}, {}};
        outcome.points =
            ComputePointResults(request, outcome.map, CalculationPoints(places), threads);
        outcome.verdicts = Verdicts(outcome.points);
        outcome.fields = FieldsOf(outcome.map);
        // Each field's lines at every level, and with its background at the level less the
        // background, which the field with it reaches where the field reaches that.
        for (std::size_t k = 0; k < outcome.fields.size(); ++k) {
          const FieldFacts f = outcome.Facts(k);
          FieldLines lines;
          for (const double level : levels) {
            // Level 0.5 with a ПДК of 0.4 is drawn at 0.2. With a background of 0.1 the line that
            // includes it is drawn at 0.1, where field and background make 0.2 together.
            lines.bare.push_back(TraceContour(outcome.map.grid, f.values, level * f.pdk));
            const double less = level * f.pdk - f.background;
            // When the background alone reaches the level there is no line to trace. At level 0.2
            // with a ПДК of 0.4 and a background of 0.1, less is −0.02: the level is marked and
            // its list of lines stays empty.
            lines.belowBackground.push_back(!(less > 0));
            lines.withBackground.push_back(
                less > 0 ? TraceContour(outcome.map.grid, f.values, less) : std::vector<Polyline>{});
          }
          outcome.lines.push_back(std::move(lines));
        }
        // Handed over only when complete, so a failure halfway through the lines leaves no
        // half-made outcome.
        r->outcome = std::move(outcome);
      }
    } catch (...) {
      r->failure = std::current_exception();
    }
    r->finished.store(true, std::memory_order_release);
  });
  // Set once the thread is running, so a thread that could not be started leaves no run behind.
  run_ = std::move(run);
  CalculateButton->setEnabled(false);
  ExportButton->setEnabled(false);
  ResultLabel->setText(QStringLiteral("Идёт расчёт…"));
  poll_.start();
}

// Called by the timer on the window's thread, which is why it may touch the controls while the
// worker may not. It either shows the progress or takes the finished run, which ends in one of
// three ways: failed, stopped or complete.
void MapWindow::PollRun() {
  if (!run_) return;
  Run& run = *run_;
  if (!run.finished.load(std::memory_order_acquire)) {
    if (run.clock.elapsed() >= kQuietMilliseconds && !ProgressBar->isVisible()) {
      ProgressBar->setVisible(true);
      AbortButton->setVisible(true);
    }
    // The maximum goes first because a progress bar ignores a value outside its range.
    ProgressBar->setMaximum(static_cast<int>(run.progress.total.load()));
    ProgressBar->setValue(static_cast<int>(run.progress.done.load()));
    return;
  }
  const double seconds = run.clock.elapsed() / 1000.0;
  // The run leaves run_ before the failure is thrown again, so the window is free for the next
  // calculation whichever way this one ended.
  std::unique_ptr<Run> done = std::move(run_);
  // The flag is the last thing the worker sets, so this hardly waits, but the thread still has to
  // be joined before its object is destroyed.
  done->thread.join();
  ShowIdle();
  if (done->failure) {
    // Puts back the text of the map still on show, in place of the words about a calculation under
    // way.
    ResultLabel->setText(resultText_);
    std::rethrow_exception(done->failure);
  }
  if (!done->outcome) {
    ShowStopped();
    return;
  }
  done->outcome->seconds = seconds;
  // Set together with the outcome and before Finish, which takes from it what to show. After a
  // failure or a stop it keeps the settings of the earlier map.
  used_ = std::move(done->settings);
  Finish(std::move(*done->outcome));
}

void MapWindow::ShowStopped() {
  // The map of the calculation before, if any, stays on show.
  ResultLabel->setText(outcome_ ? QStringLiteral("Расчёт прерван; на карте прежний расчёт. ") +
                                      resultText_
                                : QStringLiteral("Расчёт прерван."));
}

void MapWindow::Finish(MapOutcome outcome) {
  outcome_ = std::move(outcome);
  // Read at a glance: four significant digits, each unit kept on the line of its figure.
  tookText_ = QStringLiteral(" Расчёт занял %1.")
                  .arg(WithUnit(ShownRounded(RoundScaled(1000, outcome_->seconds)),
                                QStringLiteral("с")));
  // The list has to hold the new outcome's fields before ShowField, which asks it for the field to
  // draw.
  ListShown(used_.pollutant, used_.group);
  ShowMaxima();
  ShowPointResults();
  ShowField();
}

// Fills two tables: one row for each point and field with the wind and the largest sources, and
// one row for each verdict on a zone.
void MapWindow::ShowPointResults() {
  QTableWidget& grid = *PointResultsGrid;
  // With sorting on, the table would move rows as their cells are set, and the later cells of a
  // row would land in another one.
  grid.setSortingEnabled(false);
  grid.clear();
  const int columns = static_cast<int>(std::size(kPointResultTitles));
  grid.setColumnCount(columns);
  QStringList titles;
  for (const char* title : kPointResultTitles) titles << QString::fromUtf8(title);
  grid.setHorizontalHeaderLabels(titles);
  const std::vector<PointResult>& results = outcome_->points;
  const std::size_t fields = outcome_->fields.size();
  int rows = 0;
  // Counted with the same limit as the loop below: three points with two fields each make six
  // rows.
  for (const PointResult& r : results) rows += static_cast<int>(std::min(fields, r.fields.size()));
  grid.setRowCount(rows);
  const QString none = QStringLiteral("—");
  int row = 0;
  for (const PointResult& r : results) {
    for (std::size_t k = 0; k < fields && k < r.fields.size(); ++k, ++row) {
      const FieldFacts f = outcome_->Facts(k);
      const PointFigure& figure = r.fields[k];
      auto put = [&](int column, const QString& text, std::optional<double> key = std::nullopt) {
        grid.setItem(row, column, new SortedItem(text, key));
      };
      put(0, Text(r.point.name));
      put(1, Text(PointKindName(r.point.kind)));
      put(2, f.group ? QStringLiteral("группа «%1»").arg(Text(f.name)) : Text(f.name));
      // For a group only the shares of the ПДК are shown, so the concentration is a dash without a
      // key and sorts after the figures.
      if (f.group) put(3, none); else put(3, ShownRounded(figure.value), figure.value);
      put(4, ShownRounded(figure.share), figure.share);
      put(5, ShownRounded(figure.shareWithBackground), figure.shareWithBackground);
      put(6, ShownRounded(RoundScaled(10, figure.direction)), figure.direction);
      put(7, ShownRounded(figure.speed), figure.speed);
      // Starts at the whole and loses each source shown: 40, 25, 15, 8 and 5 percent leave 7 for
      // the others.
      double rest = 100;
      for (int s = 0; s < kLargestSources; ++s) {
        if (static_cast<std::size_t>(s) >= figure.sources.size()) {
          // With fewer than five sources the spare cells are empty and have no key, so they sort
          // after those with a percentage.
          put(8 + s, QString());
          continue;
        }
        const SourceShare& share = figure.sources[static_cast<std::size_t>(s)];
        rest -= share.percent;
        put(8 + s,
            QStringLiteral("%1: %2").arg(PlanLabel(outcome_->request.sources[share.source].name),
                                        WithUnit(ShownRounded(share.percent), QStringLiteral("%"))),
            share.percent);
      }
      const bool more = figure.sources.size() > static_cast<std::size_t>(kLargestSources);
      // Rounding can bring the sum of the five a little above 100, and the limit at zero keeps a
      // tiny negative rest out of the table.
      if (more) put(13, ShownRounded(std::max(0.0, rest)), std::max(0.0, rest));
      else put(13, none);
      put(14, r.outsideGrid ? QStringLiteral("вне сетки") : QString());
    }
  }
  grid.resizeColumnsToContents();
  grid.setSortingEnabled(true);

  TStringGrid& verdicts = *VerdictGrid;
  const int verdictColumns = static_cast<int>(std::size(kVerdictTitles));
  verdicts.SetColCount(verdictColumns);
  // Row 0 holds the headings, so the verdicts start at row 1.
  verdicts.SetRowCount(static_cast<int>(outcome_->verdicts.size()) + 1);
  for (int c = 0; c < verdictColumns; ++c) verdicts.SetCell(c, 0, QString::fromUtf8(kVerdictTitles[c]));
  int line = 1;
  for (const ZoneVerdict& v : outcome_->verdicts) {
    const FieldFacts f = outcome_->Facts(v.field);
    const QStringList cells{
        v.kind == PointKind::kSzzBoundary ? QStringLiteral("граница СЗЗ") : QStringLiteral("жилая зона"),
        f.group ? QStringLiteral("группа «%1»").arg(Text(f.name)) : Text(f.name),
        ShownRounded(v.shareWithBackground), Text(results[v.point].point.name),
        v.withinLimit ? QStringLiteral("не превышает ПДК") : QStringLiteral("превышает ПДК")};
    for (int c = 0; c < verdictColumns; ++c) verdicts.SetCell(c, line, cells[c]);
    ++line;
  }
  verdicts.resizeColumnsToContents();
}

QString MapWindow::ResultText(std::size_t field) const {
  const FieldFacts f = outcome_->Facts(field);
  const FieldMaximum& m = f.maximum;
  const QString name = f.group ? QStringLiteral("Группа «%1»").arg(Text(f.name))
                               : QStringLiteral("«%1»").arg(Text(f.name));
  const QString pdk = QStringLiteral("ПДК");
  const QString mg = QStringLiteral("мг/м³");
  // A field that is zero throughout has no meaningful place or wind for its maximum, so the
  // sentence ends here.
  if (!(m.value > 0)) return name + QStringLiteral(": во всех узлах 0.");
  const QString figures =
      f.group ? QStringLiteral("%1, с фоном %2")
                    .arg(WithUnit(ShownRounded(m.share), pdk),
                         WithUnit(ShownRounded(m.shareWithBackground), pdk))
              : QStringLiteral("%1 (%2), с фоном %3 (%4)")
                    .arg(WithUnit(ShownRounded(m.value), mg), WithUnit(ShownRounded(m.share), pdk),
                         WithUnit(ShownRounded(m.valueWithBackground), mg),
                         WithUnit(ShownRounded(m.shareWithBackground), pdk));
  return QStringLiteral("%1: максимум %2 в точке %3, %4 при ветре %5° и %6.")
      .arg(name, figures,
           Equation(QStringLiteral("x"), WithUnit(ShownRounded(m.x), QStringLiteral("м"))),
           Equation(QStringLiteral("y"), WithUnit(ShownRounded(m.y), QStringLiteral("м"))),
           ShownRounded(RoundScaled(10, m.direction)),
           WithUnit(ShownRounded(m.speed), QStringLiteral("м/с")));
}

// Draws the chosen field from what the worker has prepared and composes its text. Nothing is
// calculated again, so another field or the background can be switched quickly; without a map it
// does nothing.
void MapWindow::ShowField() {
  const std::optional<std::size_t> shown = ShownField();
  if (!shown) return;
  const std::size_t k = *shown;
  const FieldFacts f = outcome_->Facts(k);
  const FieldLines& lines = outcome_->lines[k];
  const bool withBackground = WithBackgroundBox->isChecked();
  std::vector<MapLevel> levels = MapLevels(outcome_->levels);
  std::vector<double> open, covered;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    // The lines were traced in the order of the outcome's levels, and MapLevels is given that same
    // list, so index l means the same level in both.
    levels[l].lines = withBackground ? lines.withBackground[l] : lines.bare[l];
    // A line that ends rather than closes has run into the edge of the grid.
    if (std::any_of(levels[l].lines.begin(), levels[l].lines.end(),
                    [](const Polyline& line) { return line.front() != line.back(); }))
      open.push_back(levels[l].share);
    if (withBackground && lines.belowBackground[l]) covered.push_back(levels[l].share);
  }
  resultText_ = ResultText(k) + tookText_;
  if (!open.empty()) {
    resultText_ += (open.size() == 1 ? QStringLiteral(" Изолиния %1 ПДК доходит")
                                     : QStringLiteral(" Изолинии %1 ПДК доходят"))
                       .arg(Text(LevelsText(open, DecimalSeparator()))) +
                   QStringLiteral(" до края расчётной области.");
  }
  if (!covered.empty()) {
    // Only the last covered level is named. With levels 0.05, 0.1 and 0.2 and a background of 0.15
    // ПДК the first two are covered, and the text says 0.1.
    resultText_ += QStringLiteral(" С фоном всё поле не ниже %1 ПДК.")
                       .arg(Text(LevelsText({covered.back()}, DecimalSeparator())));
  }
  ResultLabel->setText(resultText_);
  std::optional<MapMaximum> maximum;
  const FieldMaximum& m = f.maximum;
  if (m.value > 0) {
    const double value = withBackground ? m.valueWithBackground : m.value;
    maximum = MapMaximum{{m.x, m.y},
                         f.group ? WithUnit(ShownRounded(value), QStringLiteral("ПДК"))
                                 : WithUnit(ShownRounded(value), QStringLiteral("мг/м³"))};
  }
  const MapGrid& g = outcome_->map.grid;
  // The extent runs from the first node to the last, so 51 nodes 10 m apart span 500 m.
  const QRectF extent(g.X(0), g.Y(0), g.X(g.nx - 1) - g.X(0), g.Y(g.ny - 1) - g.Y(0));
  // The plan takes the scale of the calculation, not that of the field, which may have been edited
  // since; the lines would otherwise not fit the picture.
  MapView->SetPlan(plan_, used_.scale);
  ShowTablePlaces();
  // The view stays where the user put it.
  MapView->SetMap(std::move(levels), maximum, extent, withBackground);
}

void MapWindow::ShowMaxima() {
  const QSignalBlocker block(MaximaGrid);
  const int columns = static_cast<int>(std::size(kMaximaTitles));
  // Without a map the table shows its headings alone.
  const int rows = outcome_ ? static_cast<int>(outcome_->fields.size()) : 0;
  MaximaGrid->SetColCount(columns);
  MaximaGrid->SetRowCount(rows + 1);
  for (int c = 0; c < columns; ++c) MaximaGrid->SetCell(c, 0, QString::fromUtf8(kMaximaTitles[c]));
  for (int k = 0; k < rows; ++k) {
    const FieldFacts f = outcome_->Facts(static_cast<std::size_t>(k));
    const FieldMaximum& m = f.maximum;
    const QString none = QStringLiteral("—");
    const QStringList cells{
        f.group ? QStringLiteral("группа «%1»").arg(Text(f.name)) : Text(f.name),
        f.group ? none : ShownRounded(m.value),
        ShownRounded(m.share),
        f.group ? none : ShownRounded(m.valueWithBackground),
        ShownRounded(m.shareWithBackground),
        ShownRounded(m.x),
        ShownRounded(m.y),
        ShownRounded(RoundScaled(10, m.direction)),
        ShownRounded(m.speed)};
    for (int c = 0; c < columns; ++c) MaximaGrid->SetCell(c, k + 1, cells[c]);
  }
  MaximaGrid->resizeColumnsToContents();
}

// Stops a calculation and waits for it, so the window does not answer until the worker has ended.
// An outcome that was ready but not yet taken by PollRun is dropped.
void MapWindow::StopRun() {
  if (!run_) return;
  // The flag has to be raised before the join, or the wait would last for the whole calculation.
  run_->progress.cancel = true;
  run_->thread.join();
  // The run is gone before ShowIdle, whose CheckCells opens the calculate button only when no
  // calculation is under way.
  run_.reset();
  ShowIdle();
  ShowStopped();
}

void MapWindow::ShowIdle() {
  poll_.stop();
  ProgressBar->setVisible(false);
  AbortButton->setVisible(false);
  ExportButton->setEnabled(true);
  // The calculate button is not simply switched on: the entries may have been changed during the
  // run, and the check decides.
  CheckCells();
}

void MapWindow::AbortClick() {
  // Only asks for the stop and returns. The worker ends in its own time, and the next PollRun
  // after that tells the user.
  if (run_) run_->progress.cancel = true;
}

void MapWindow::CloseClick() { close(); }

void MapWindow::hideEvent(QHideEvent* event) {
  // A calculation does not outlive the window on screen.
  StopRun();
  TForm::hideEvent(event);
}

void MapWindow::ShowPointer(double x, double y) {
  // The place to a tenth of a metre, at most four digits of it.
  QString text = Equation(QStringLiteral("x"),
                          WithUnit(ShownRounded(RoundScaled(10, x)), QStringLiteral("м"))) +
                 QStringLiteral(", ") +
                 Equation(QStringLiteral("y"),
                          WithUnit(ShownRounded(RoundScaled(10, y)), QStringLiteral("м")));
  if (const std::optional<std::size_t> shown = ShownField()) {
    const FieldFacts f = outcome_->Facts(*shown);
    // Where the field gives no value, the line tells the place alone.
    if (const auto c = FieldAt(outcome_->map.grid, f.values, x, y)) {
      // With 0.03 from the field, a background of 0.02 and a ПДК of 0.5 the sum is 0.05, shown as
      // shares 0.06 and 0.1. A group's values are shares already and are not divided again.
      const double with = *c + f.background;
      const QString pdk = QStringLiteral("ПДК");
      if (f.group) {
        text += QStringLiteral(": %1, с фоном %2")
                    .arg(WithUnit(ShownRounded(*c), pdk), WithUnit(ShownRounded(with), pdk));
      } else {
        const QString mg = QStringLiteral("мг/м³");
        text += QStringLiteral(": %1 (%2), с фоном %3 (%4)")
                    .arg(WithUnit(ShownRounded(*c), mg), WithUnit(ShownRounded(*c / f.pdk), pdk),
                         WithUnit(ShownRounded(with), mg),
                         WithUnit(ShownRounded(with / f.pdk), pdk));
      }
    }
  }
  StatusLabel->setText(text);
}

void MapWindow::ExportClick() {
  const QString png = QStringLiteral("Рисунок PNG (*.png)");
  const QString pdf = QStringLiteral("Документ PDF (*.pdf)");
  const QString csv = QStringLiteral("Сетка CSV (*.csv)");
  const QString filters = png + QStringLiteral(";;") + pdf + QStringLiteral(";;") + csv;
  const QString suggested = QDir(exportFolder_).filePath(QStringLiteral("karta.png"));
  // Goes in as the filter first offered and comes back as the one the user chose, which decides
  // the format when the name does not.
  QString filter = png;
  QString path = ChooseSavePath(this, QStringLiteral("Экспорт карты"), suggested, filters, &filter);
  if (path.isEmpty()) return;
  exportFolder_ = QFileInfo(path).absolutePath();
  // The name's own suffix decides; a bare name takes the chosen filter's.
  QString suffix = QFileInfo(path).suffix().toLower();
  // Only these three suffixes count as a format. The name "karta.v2" saved under the PDF filter
  // becomes "karta.v2.pdf", as its "v2" is taken for part of the name.
  if (suffix != QStringLiteral("png") && suffix != QStringLiteral("pdf") &&
      suffix != QStringLiteral("csv")) {
    suffix = filter == pdf   ? QStringLiteral("pdf")
             : filter == csv ? QStringLiteral("csv")
                             : QStringLiteral("png");
    path += u'.' + suffix;
  }
  if (suffix == QStringLiteral("pdf")) {
    ExportPdf(path);
  } else if (suffix == QStringLiteral("csv")) {
    ExportCsv(path);
  } else {
    ExportPng(path);
  }
}

void MapWindow::ExportPng(const QString& path) {
  // This does not need a map: without one the picture is exported with the settings now in the
  // fields.
  const QImage image = MapImage(Report(), *MapView);
  SaveFile(path, [&](QIODevice& file) { return image.save(&file, "PNG"); });
}

void MapWindow::ExportCsv(const QString& path) {
  const std::optional<std::size_t> shown = ShownField();
  if (!shown) throw Error("Сначала рассчитайте карту.");
  const std::string bytes = FieldCsv(outcome_->map, outcome_->fields[*shown]);
  SaveFile(path, [&](QIODevice& file) {
    // A write that takes fewer bytes than were given counts as failed, and the answer goes back to
    // SaveFile.
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
  });
}

MapReport MapWindow::Report() const {
  MapReport report;
  report.title = windowTitle();
  report.site = SiteName();
  report.field = ShownBox->currentText();
  // With a map the report gives the settings it was calculated from, even if the fields have
  // changed since. Without one the fields are read, and this throws if one of them does not read.
  report.request = (outcome_ ? used_ : SettingsInFields()).request;
  for (int p = 1; p <= kPollutantCount; ++p) report.names[p] = Text(PollutantName(store_, p));
  const int code = ShownBox->currentData().toInt();
  if (code > 0) {
    report.pollutants = {code};
  } else if (static_cast<std::size_t>(-code) <= report.request.groups.size()) {
    // Code −2 stands for the second group, index 1. The test above keeps the index inside the list
    // when the box names a group that the request does not have.
    report.pollutants = report.request.groups[static_cast<std::size_t>(-code - 1)].members;
  }
  if (outcome_) {
    report.result = resultText_;
    report.pdk = outcome_->request.pdk;
  }
  report.date = QDate::currentDate();
  return report;
}

void MapWindow::ReportClick() {
  if (!outcome_) throw Error("Сначала рассчитайте карту: отчёт составляется из её результатов.");
  ReportDetails details = report_;
  // The object and its address as the site's page gives them, until the user types others.
  const SitePage page = ReadSitePage(ProgramFolder() / "html" / "index.htm");
  if (details.site.empty()) details.site = page.name;
  if (details.address.empty()) details.address = page.address;
  ReportDialog dialog(this, details, reportFolder_.isEmpty() ? exportFolder_ : reportFolder_);
  // Leaving the dialog without agreeing changes nothing, neither the remembered lines nor the
  // folder.
  if (!AskReport(dialog)) return;
  report_ = dialog.Details();
  // The lines typed were kept just above, so they are in the dialog again when the user comes back
  // to name a folder.
  if (dialog.Folder().isEmpty()) throw Error("Укажите папку, в которую записать отчёт.");
  reportFolder_ = dialog.Folder();
  // Remembered with what the map was calculated from; a file that cannot be written only
  // costs them at the next start, as the calculation's settings.
  MapSettings kept = used_;
  kept.report = report_;
  try {
    WriteMapSettings(MapSettingsPath(), kept);
    // Reached only when the file was written. The report below does not depend on it, as it takes
    // its lines from report_.
    used_.report = report_;
  } catch (const Error& e) {
    StatusLabel->setText(QStringLiteral("Настройки карты не сохранены: %1.").arg(Text(e.what())));
  }
  const AssessmentReport report = MakeAssessmentReport(
      used_, outcome_->request, outcome_->map, outcome_->store, report_,
      Utf8(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
      std::thread::hardware_concurrency());
  const std::filesystem::path folder = PathFromUtf8(Utf8(reportFolder_));
  // The callback writes the PDF here because it needs the window's plan picture.
  WriteAssessmentReport(folder, kReportStem, report, [this](const std::filesystem::path& path,
                                                            const AssessmentReport& r) {
    WriteAssessmentPdf(path, r, plan_);
  });
  StatusLabel->setText(QStringLiteral("Отчёт записан в папку %1: %2.pdf, %2.xlsx, %2-tochki.csv.")
                           .arg(QDir::toNativeSeparators(reportFolder_), Text(kReportStem)));
}

void MapWindow::ExportPdf(const QString& path) {
  const MapReport report = Report();
  SaveFile(path, [&](QIODevice& file) { return WriteMapPdf(report, MapView->Picture(), file); });
}

}  // namespace mirtal
