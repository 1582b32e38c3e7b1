#include "map/map_window.h"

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
#include <QTableWidget>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/numbers.h"
#include "isolines/isolines.h"
#include "map/contours.h"
#include "map/map_export.h"
#include "map/map_report.h"
#include "map/shown_number.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/save_file.h"
#include "store/ini_file.h"
#include "store/results_store.h"

namespace mirtal {
namespace {

const QString kPlanFile = QStringLiteral("1.bmp");
// The isoline picture's drawing area, whose centre the star marks.
constexpr int kPlanAreaWidth = 524;
constexpr int kPlanAreaHeight = 457;
constexpr int kPollMilliseconds = 25;
constexpr int kQuietMilliseconds = 200;  // a shorter calculation shows no progress bar

// The edit's number, or a failure naming its field.
double Read(const QLineEdit* edit, MapField field) {
  return FieldNumber(FieldName(field), Utf8(edit->text()), DecimalSeparator());
}

// The pollutants by their names in the store, "вещество k" for a name not there.
void ListPollutants(QComboBox* box, const PerPollutant<std::string>& names, int current) {
  box->clear();
  for (int k = 1; k <= kPollutantCount; ++k)
    box->addItem(names[k].empty() ? QStringLiteral("вещество %1").arg(k) : Text(names[k]));
  box->setCurrentIndex(current);
}

}  // namespace

struct MapWindow::Run {
  MapSettings settings;  // what it calculates, shown with its map
  QString pollutant;
  MapProgress progress;
  std::atomic<bool> finished{false};
  std::optional<MapOutcome> outcome;
  std::exception_ptr failure;
  QElapsedTimer clock;
  std::thread thread;
};

MapWindow::MapWindow(QWidget* parent) : TForm(parent) {
  setObjectName(QStringLiteral("MapForm"));
  setWindowTitle(QStringLiteral("Карта приземных концентраций"));
  SetBorder(Border::Sizeable);
  SetClientSize(1180, 760);

  // The controls are made in the order of the tab chain: the map, the side panel's groups
  // from the top, then the lines below the map.
  MapView = new PlanView(this);
  MapView->setObjectName(QStringLiteral("MapView"));
  MapView->setMinimumSize(420, 360);
  QScrollArea* side = BuildSidePanel();
  BuildProgressAndStatus();
  QLayout* outer = Arrange(side);
  ConnectHandlers();
  poll_.setInterval(kPollMilliseconds);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  exportFolder_ = QFileInfo(documents).isDir() ? documents : QDir::homePath();

  LoadPlan();
  const isolines::Point centre = isolines::Centre(kPlanAreaWidth, kPlanAreaHeight);
  const LoadedMapSettings loaded =
      ReadMapSettings(MapSettingsPath(), DefaultMapSettings(centre.x, centre.y, plan_.height()));
  fileNotice_ = Text(loaded.notice);
  Fill(loaded.settings);
  StatusLabel->setText(fileNotice_.isEmpty() ? planNotice_ : fileNotice_);
  ShowPlanAndSources(loaded.settings);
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
  if (plan_.isNull()) {
    plan_ = QImage(kPlanAreaWidth, kPlanAreaHeight, QImage::Format_RGB32);
    plan_.fill(Qt::white);
  }
}

MapWindow::~MapWindow() {
  StopRun();
  // Taking the window down takes the focus from the direction field, whose leaving this
  // window, half gone by then, can no longer handle.
  DirectionEdit->disconnect(this);
}

void MapWindow::FormShow() {
  // The names come from the store, as the other windows show them.
  const int current = std::max(PollutantBox->currentIndex(), 0);
  ListPollutants(PollutantBox, ReadPollutantNames(IniFile(ResultsStorePath())), current);
}

void MapWindow::Fill(const MapSettings& m) {
  const MapRequest& r = m.request;
  ListPollutants(PollutantBox, {}, m.pollutant - 1);
  const QSignalBlocker block(SourcesGrid);
  SourcesGrid->setRowCount(static_cast<int>(r.sources.size()));
  for (std::size_t k = 0; k < r.sources.size(); ++k)
    FillSourceRow(static_cast<int>(k), r.sources[k]);
  TvEdit->setText(ShownNumber(r.weather.Tv));
  AEdit->setText(ShownNumber(r.weather.A));
  EtaEdit->setText(ShownNumber(r.weather.eta));
  FEdit->setText(ShownNumber(r.weather.F));
  AllDirectionsButton->setChecked(!r.wind.direction);
  OneDirectionButton->setChecked(r.wind.direction.has_value());
  DirectionEdit->setText(ShownNumber(r.wind.direction.value_or(0)));
  DangerousSpeedButton->setChecked(!r.wind.speed);
  OneSpeedButton->setChecked(r.wind.speed.has_value());
  SpeedEdit->setText(ShownNumber(r.wind.speed.value_or(1)));
  UStarEdit->setText(ShownNumber(r.wind.uStar));
  StepEdit->setText(ShownNumber(r.step));
  LevelsEdit->setText(Text(LevelsText(r.levels, DecimalSeparator())));
  ScaleEdit->setText(ShownNumber(m.scale));
  StarXEdit->setText(ShownNumber(m.starX));
  StarYEdit->setText(ShownNumber(m.starY));
  CheckCells();
}

void MapWindow::FillSourceRow(int row, const MapSourceRow& s) {
  SourcesGrid->setItem(row, SourceColumn::kName, new QTableWidgetItem(Text(s.name)));
  for (int c = SourceColumn::kX; c < kSourceColumns; ++c)
    SourcesGrid->setItem(
        row, c, new QTableWidgetItem(ShownNumber(s.*kSourceNumbers[c - SourceColumn::kX])));
}

void MapWindow::CheckCells() { CheckCellsTyping(-1, -1, QString()); }

void MapWindow::CheckCellsTyping(int typedRow, int typedColumn, const QString& typed) {
  const char separator = DecimalSeparator();
  // The gas is compared with the air while the air's field holds a temperature it may.
  const std::string air = Utf8(TvEdit->text());
  const std::optional<double> airTemperature =
      FieldProblem(MapField::kTv, air, separator) ? std::nullopt : NumberIn(air, separator);
  std::optional<std::string> problem;
  double shares = 0;
  for (int row = 0; row < SourcesGrid->rowCount() && !problem; ++row) {
    for (int c = 0; c < kSourceColumns; ++c) {
      const QTableWidgetItem* item = SourcesGrid->item(row, c);
      const std::string text = row == typedRow && c == typedColumn ? Utf8(typed)
                               : item                              ? Utf8(item->text())
                                                                   : std::string();
      problem = SourceCellProblem(row, c, text, separator, airTemperature);
      if (problem) break;
      if (c == SourceColumn::kShare) shares += TextToNumber(text, separator);
    }
  }
  ShareSumLabel->setText(problem ? QString()
                                 : QStringLiteral("Сумма долей: %1 %").arg(ShownNumber(shares)));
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
  CellMessageLabel->setText(problem ? Text(*problem) : QString());
  CalculateButton->setEnabled(!problem && !Calculating());
}

void MapWindow::TrimName(int row, int column) {
  if (column != SourceColumn::kName) return;
  QTableWidgetItem* item = SourcesGrid->item(row, column);
  if (!item) return;
  const QString trimmed = Text(SourceName(Utf8(item->text())));
  if (trimmed == item->text()) return;
  const QSignalBlocker block(SourcesGrid);
  item->setText(trimmed);
}

void MapWindow::ShowDirectionWithin360() {
  const std::string text = Utf8(DirectionEdit->text());
  const auto v = NumberIn(text, DecimalSeparator());
  if (!v || FieldProblem(MapField::kDirection, text, DecimalSeparator())) return;
  const double within = DirectionWithin360(*v);
  if (within != *v) DirectionEdit->setText(ShownNumber(within));
}

MapSettings MapWindow::SettingsInFields() const {
  MapSettings m;
  MapRequest& r = m.request;
  m.pollutant = PollutantBox->currentIndex() + 1;
  const char separator = DecimalSeparator();
  for (int row = 0; row < SourcesGrid->rowCount(); ++row) {
    auto cell = [&](int c) {
      const QTableWidgetItem* item = SourcesGrid->item(row, c);
      const std::string text = item ? Utf8(item->text()) : std::string();
      if (const auto p = SourceCellProblem(row, c, text, separator)) throw Error(*p);
      return text;
    };
    MapSourceRow s;
    s.name = SourceName(cell(SourceColumn::kName));
    for (int c = SourceColumn::kX; c < kSourceColumns; ++c)
      s.*kSourceNumbers[c - SourceColumn::kX] = TextToNumber(cell(c), separator);
    r.sources.push_back(s);
  }
  r.weather.Tv = Read(TvEdit, MapField::kTv);
  r.weather.A = Read(AEdit, MapField::kA);
  r.weather.eta = Read(EtaEdit, MapField::kEta);
  r.weather.F = Read(FEdit, MapField::kF);
  if (OneDirectionButton->isChecked())
    r.wind.direction = DirectionWithin360(Read(DirectionEdit, MapField::kDirection));
  if (OneSpeedButton->isChecked()) r.wind.speed = Read(SpeedEdit, MapField::kSpeed);
  r.wind.uStar = Read(UStarEdit, MapField::kUStar);
  r.step = Read(StepEdit, MapField::kStep);
  r.levels = ParseLevels(Utf8(LevelsEdit->text()), separator);
  m.scale = Read(ScaleEdit, MapField::kScale);
  m.starX = Read(StarXEdit, MapField::kStarX);
  m.starY = Read(StarYEdit, MapField::kStarY);
  return m;
}

QString MapWindow::PollutantName() const { return PollutantBox->currentText(); }

void MapWindow::AddSourceClick() {
  const int row = SourcesGrid->rowCount();
  const PlanPoint star =
      PixelOnPlan(Read(StarXEdit, MapField::kStarX), Read(StarYEdit, MapField::kStarY),
                  plan_.height(), Read(ScaleEdit, MapField::kScale));
  {
    const QSignalBlocker block(SourcesGrid);
    SourcesGrid->insertRow(row);
    FillSourceRow(row, SiteSourceRow("Источник " + std::to_string(row + 1), star, 0));
  }
  SourcesGrid->setCurrentCell(row, SourceColumn::kName);
  CheckCells();
}

void MapWindow::RemoveSourceClick() {
  const int row = SourcesGrid->currentRow();
  if (row < 0) return;
  SourcesGrid->removeRow(row);
  CheckCells();
}

void MapWindow::ShowPlanAndSources(const MapSettings& m) {
  MapView->SetPlan(plan_, m.scale > 0 ? m.scale : 1);
  MapView->SetSources(m.request.sources);
}

void MapWindow::CalculateClick() {
  if (Calculating()) return;
  ShowDirectionWithin360();
  const MapSettings settings = SettingsInFields();
  CheckSettings(settings);
  const MapRequest& request = settings.request;

  const char separator = DecimalSeparator();
  IniFile store(ResultsStorePath());
  const std::string second = ReadEntry(store, kSecondSection, settings.pollutant);
  if (second.empty()) {
    throw Error("Нет секундного выброса вещества «" + Utf8(PollutantName()) +
                "»: сначала выполните расчёт в окне «Расчет источников выделения ЗВ».");
  }
  const double emission = TextToNumber(second, separator);
  const double pdk = ReadNumber(store, kPdkSection, settings.pollutant, separator);
  store.Release();
  // The shares of the ПДК and the levels' concentrations are taken from it.
  if (!(pdk > 0)) {
    throw Error("ПДК вещества «" + Utf8(PollutantName()) + "» в файле " +
                ResultsStorePath().filename().string() + " — " + NumberText(pdk, separator) +
                " мг/м³, а должна быть больше 0.");
  }

  const std::vector<MapSource> sources = EmittingSources(request, emission);
  const MapGrid grid = RequestGrid(request, sources, pdk, plan_.width() * settings.scale,
                                   plan_.height() * settings.scale, separator);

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
  run->pollutant = PollutantName();
  run->clock.start();
  std::vector<MapLevel> levels = MapLevels(request.levels);
  Run* r = run.get();
  run->thread = std::thread([r, sources, request, grid, pdk, levels]() mutable {
    try {
      ConcentrationField field =
          ComputeConcentrationMap(sources, request.weather, request.wind, grid,
                                  std::thread::hardware_concurrency(), &r->progress);
      if (!field.cancelled) {
        for (MapLevel& level : levels)
          level.lines = TraceContour(field.grid, field.c, level.share * pdk);
        r->outcome = MapOutcome{std::move(field), std::move(levels), pdk, 0};
      }
    } catch (...) {
      r->failure = std::current_exception();
    }
    r->finished.store(true, std::memory_order_release);
  });
  run_ = std::move(run);
  CalculateButton->setEnabled(false);
  ExportButton->setEnabled(false);
  ResultLabel->setText(QStringLiteral("Идёт расчёт…"));
  poll_.start();
}

void MapWindow::PollRun() {
  if (!run_) return;
  Run& run = *run_;
  if (!run.finished.load(std::memory_order_acquire)) {
    if (run.clock.elapsed() >= kQuietMilliseconds && !ProgressBar->isVisible()) {
      ProgressBar->setVisible(true);
      AbortButton->setVisible(true);
    }
    ProgressBar->setMaximum(static_cast<int>(run.progress.total.load()));
    ProgressBar->setValue(static_cast<int>(run.progress.done.load()));
    return;
  }
  const double seconds = run.clock.elapsed() / 1000.0;
  std::unique_ptr<Run> done = std::move(run_);
  done->thread.join();
  ShowIdle();
  if (done->failure) {
    ResultLabel->setText(resultText_);
    std::rethrow_exception(done->failure);
  }
  if (!done->outcome) {
    ShowStopped();
    return;
  }
  done->outcome->seconds = seconds;
  used_ = std::move(done->settings);
  usedPollutant_ = done->pollutant;
  Finish(std::move(*done->outcome));
}

void MapWindow::ShowStopped() {
  // The map of the calculation before, if any, stays on show.
  ResultLabel->setText(outcome_ ? QStringLiteral("Расчёт прерван; на карте прежний расчёт. ") +
                                      resultText_
                                : QStringLiteral("Расчёт прерван."));
}

void MapWindow::Finish(MapOutcome outcome) {
  const ConcentrationField& f = outcome.field;
  const MapGrid& g = f.grid;
  const int i = static_cast<int>(f.maxNode % g.nx);
  const int j = static_cast<int>(f.maxNode / g.nx);
  const PlanPoint at{g.X(i), g.Y(j)};
  const double share = f.max / outcome.pdk;
  // Read at a glance: four significant digits, each unit kept on the line of its figure.
  const QString took =
      QStringLiteral(" Расчёт занял %1.")
          .arg(WithUnit(ShownRounded(RoundScaled(1000, outcome.seconds)), QStringLiteral("с")));
  std::optional<MapMaximum> maximum;
  if (f.max > 0) {
    resultText_ =
        QStringLiteral("«%1»: максимум %2 (%3) в точке %4, %5 при ветре %6 и %7.")
            .arg(usedPollutant_, WithUnit(ShownRounded(f.max), QStringLiteral("мг/м³")),
                 WithUnit(ShownRounded(share), QStringLiteral("ПДК")),
                 Equation(QStringLiteral("x"), WithUnit(ShownRounded(at.x), QStringLiteral("м"))),
                 Equation(QStringLiteral("y"), WithUnit(ShownRounded(at.y), QStringLiteral("м"))),
                 ShownRounded(RoundScaled(10, f.maxDirection)) + u'°',
                 WithUnit(ShownRounded(f.maxSpeed), QStringLiteral("м/с"))) +
        took;
    maximum = MapMaximum{at, WithUnit(ShownRounded(f.max), QStringLiteral("мг/м³"))};
  } else {
    resultText_ =
        QStringLiteral("«%1»: концентрация во всех узлах равна 0.").arg(usedPollutant_) + took;
  }
  // A line that ends rather than closes has run into the edge of the grid.
  std::vector<double> open;
  for (const MapLevel& level : outcome.levels) {
    if (std::any_of(level.lines.begin(), level.lines.end(),
                    [](const Polyline& line) { return line.front() != line.back(); }))
      open.push_back(level.share);
  }
  if (!open.empty()) {
    resultText_ += (open.size() == 1 ? QStringLiteral(" Изолиния %1 ПДК доходит")
                                     : QStringLiteral(" Изолинии %1 ПДК доходят"))
                       .arg(Text(LevelsText(open, DecimalSeparator()))) +
                   QStringLiteral(" до края расчётной области.");
  }
  ResultLabel->setText(resultText_);
  ShowPlanAndSources(used_);
  const QRectF extent(g.X(0), g.Y(0), g.X(g.nx - 1) - g.X(0), g.Y(g.ny - 1) - g.Y(0));
  // The view stays where the user put it.
  MapView->SetMap(outcome.levels, maximum, extent);
  outcome_ = std::move(outcome);
}

void MapWindow::StopRun() {
  if (!run_) return;
  run_->progress.cancel = true;
  run_->thread.join();
  run_.reset();
  ShowIdle();
  ShowStopped();
}

void MapWindow::ShowIdle() {
  poll_.stop();
  ProgressBar->setVisible(false);
  AbortButton->setVisible(false);
  ExportButton->setEnabled(true);
  CheckCells();
}

void MapWindow::AbortClick() {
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
  if (outcome_) {
    if (const auto c = FieldAt(outcome_->field, x, y)) {
      text += QStringLiteral(": %1 (%2)")
                  .arg(WithUnit(ShownRounded(*c), QStringLiteral("мг/м³")),
                       WithUnit(ShownRounded(*c / outcome_->pdk), QStringLiteral("ПДК")));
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
  QString filter = png;
  QString path = ChooseSavePath(this, QStringLiteral("Экспорт карты"), suggested, filters, &filter);
  if (path.isEmpty()) return;
  exportFolder_ = QFileInfo(path).absolutePath();
  // The name's own suffix decides; a bare name takes the chosen filter's.
  QString suffix = QFileInfo(path).suffix().toLower();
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
  const QImage image = MapImage(Report(), *MapView);
  SaveFile(path, [&](QIODevice& file) { return image.save(&file, "PNG"); });
}

void MapWindow::ExportCsv(const QString& path) {
  if (!outcome_) throw Error("Сначала рассчитайте карту.");
  const std::string bytes = MapCsv(outcome_->field, outcome_->pdk);
  SaveFile(path, [&](QIODevice& file) {
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
  });
}

MapReport MapWindow::Report() const {
  MapReport report;
  report.title = windowTitle();
  report.site = SiteName();
  report.pollutant = outcome_ ? usedPollutant_ : PollutantName();
  report.request = (outcome_ ? used_ : SettingsInFields()).request;
  if (outcome_) {
    report.result = resultText_;
    report.pdk = outcome_->pdk;
  }
  report.date = QDate::currentDate();
  return report;
}

void MapWindow::ExportPdf(const QString& path) {
  const MapReport report = Report();
  SaveFile(path, [&](QIODevice& file) { return WriteMapPdf(report, MapView->Picture(), file); });
}

}  // namespace mirtal
