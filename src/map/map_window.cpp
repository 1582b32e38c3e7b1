#include "map/map_window.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "isolines/isolines.h"
#include "map/contours.h"
#include "map/map_export.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "store/error.h"
#include "store/ini_file.h"
#include "store/numbers.h"
#include "store/results_store.h"

namespace mirtal {

namespace {

using mirtal::Error;

const QString kPlanFile = QStringLiteral("1.bmp");
// The isoline picture's drawing area, whose centre the star marks.
constexpr int kPlanAreaWidth = 524;
constexpr int kPlanAreaHeight = 457;
constexpr int kPollMilliseconds = 25;
constexpr int kQuietMilliseconds = 200;  // a shorter calculation shows no progress bar

using mirtal::ReportFont;
using mirtal::Text;
using mirtal::Utf8;
QString Number(double v) { return Text(mirtal::NumberText(v, mirtal::DecimalSeparator())); }
QString Rounded(double v, int digits = 4) {
  return Text(mirtal::RoundedText(v, digits, mirtal::DecimalSeparator()));
}

MapPathChooser& Chooser() {
  static MapPathChooser chooser;
  return chooser;
}

[[noreturn]] void Refused(const QString& path) { throw Error("Unable to write to " + Utf8(path)); }

// Controls placed by the window's layouts.
QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  QLineEdit* edit = mirtal::NewEdit(parent, QString::fromLatin1(name), QString(), QRect());
  edit->setMaximumWidth(70);
  return edit;
}

QPushButton* Button(const QString& caption, QWidget* parent, const char* name) {
  return mirtal::NewButton(parent, QString::fromLatin1(name), caption, QRect());
}

// The edit's number, or a failure naming its field.
double Read(const QLineEdit* edit, const char* field) {
  return mirtal::FieldNumber(field, Utf8(edit->text()), mirtal::DecimalSeparator());
}

// The pollutants by their names in the store, "вещество k" for a name not there.
void ListPollutants(QComboBox* box, const mirtal::PerPollutant<std::string>& names, int current) {
  box->clear();
  for (int k = 1; k <= mirtal::kPollutantCount; ++k)
    box->addItem(names[k].empty() ? QStringLiteral("вещество %1").arg(k) : Text(names[k]));
  box->setCurrentIndex(current);
}

// The table's cell editor, which tells every keystroke, so a cell is checked as it is typed.
class TypedCellDelegate final : public QStyledItemDelegate {
 public:
  using Typed = std::function<void(int row, int column, const QString& text)>;
  TypedCellDelegate(QObject* parent, Typed typed)
      : QStyledItemDelegate(parent), typed_(std::move(typed)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      const int row = index.row();
      const int column = index.column();
      QObject::connect(line, &QLineEdit::textEdited, line,
                       [this, row, column](const QString& text) { typed_(row, column, text); });
    }
    return editor;
  }

 private:
  Typed typed_;
};

}  // namespace

void SetMapPathChooser(MapPathChooser chooser) { Chooser() = std::move(chooser); }

struct MapWindow::Run {
  mirtal::MapSettings settings;  // what it calculates, shown with its map
  QString pollutant;
  mirtal::MapProgress progress;
  std::atomic<bool> finished{false};
  std::optional<MapOutcome> outcome;
  std::exception_ptr failure;
  QElapsedTimer clock;
  std::thread thread;
};

MapWindow::MapWindow(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("MapForm"));
  setWindowTitle(QStringLiteral("Карта приземных концентраций"));
  SetBorder(mirtal::Border::Sizeable);
  SetClientSize(1180, 760);

  MapView = new PlanView(this);
  MapView->setObjectName(QStringLiteral("MapView"));
  MapView->setMinimumSize(420, 360);

  auto* panel = new QWidget;
  auto* side = new QVBoxLayout(panel);
  side->setContentsMargins(4, 4, 4, 4);

  auto* pollutantRow = new QHBoxLayout;
  pollutantRow->addWidget(new QLabel(QStringLiteral("Вещество"), panel));
  PollutantBox = new QComboBox(panel);
  PollutantBox->setObjectName(QStringLiteral("PollutantBox"));
  pollutantRow->addWidget(PollutantBox, 1);
  side->addLayout(pollutantRow);

  auto* sourcesBox = new QGroupBox(QStringLiteral("Источники"), panel);
  auto* sources = new QVBoxLayout(sourcesBox);
  SourcesGrid = new QTableWidget(0, mirtal::kSourceColumns, sourcesBox);
  SourcesGrid->setObjectName(QStringLiteral("SourcesGrid"));
  QStringList titles;
  for (const char* title : mirtal::kSourceColumnTitles) titles << Text(title);
  SourcesGrid->setHorizontalHeaderLabels(titles);
  SourcesGrid->verticalHeader()->setDefaultSectionSize(22);
  SourcesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  SourcesGrid->horizontalHeader()->setSectionResizeMode(mirtal::SourceColumn::kName,
                                                        QHeaderView::Stretch);
  SourcesGrid->setMinimumHeight(100);
  sources->addWidget(SourcesGrid);
  auto* rowButtons = new QHBoxLayout;
  AddSourceButton = Button(QStringLiteral("Добавить"), sourcesBox, "AddSourceButton");
  RemoveSourceButton = Button(QStringLiteral("Удалить"), sourcesBox, "RemoveSourceButton");
  ShareSumLabel = new QLabel(sourcesBox);
  ShareSumLabel->setObjectName(QStringLiteral("ShareSumLabel"));
  rowButtons->addWidget(AddSourceButton);
  rowButtons->addWidget(RemoveSourceButton);
  rowButtons->addStretch(1);
  rowButtons->addWidget(ShareSumLabel);
  sources->addLayout(rowButtons);
  auto* emissionNote = new QLabel(
      QStringLiteral("M, г/с, из секундных выбросов: доля × «Sec» вещества"), sourcesBox);
  emissionNote->setObjectName(QStringLiteral("EmissionNote"));
  emissionNote->setWordWrap(true);
  sources->addWidget(emissionNote);
  CellMessageLabel = new QLabel(sourcesBox);
  CellMessageLabel->setObjectName(QStringLiteral("CellMessageLabel"));
  CellMessageLabel->setWordWrap(true);
  mirtal::SetColour(CellMessageLabel, QPalette::WindowText, mirtal::kMaroon);
  sources->addWidget(CellMessageLabel);
  side->addWidget(sourcesBox, 1);

  auto* weatherBox = new QGroupBox(QStringLiteral("Погода"), panel);
  auto* weather = new QGridLayout(weatherBox);
  TvEdit = NumberEdit(weatherBox, "TvEdit");
  AEdit = NumberEdit(weatherBox, "AEdit");
  EtaEdit = NumberEdit(weatherBox, "EtaEdit");
  FEdit = NumberEdit(weatherBox, "FEdit");
  weather->addWidget(new QLabel(QStringLiteral("Воздух Tv, °C"), weatherBox), 0, 0);
  weather->addWidget(TvEdit, 0, 1);
  weather->addWidget(new QLabel(QStringLiteral("Стратификация A"), weatherBox), 0, 2);
  weather->addWidget(AEdit, 0, 3);
  weather->addWidget(new QLabel(QStringLiteral("Рельеф η"), weatherBox), 1, 0);
  weather->addWidget(EtaEdit, 1, 1);
  weather->addWidget(new QLabel(QStringLiteral("Оседание F"), weatherBox), 1, 2);
  weather->addWidget(FEdit, 1, 3);
  weather->setColumnStretch(4, 1);
  // The messages name these fields in full.
  TvEdit->setToolTip(QStringLiteral("Температура воздуха Tv, °C"));
  AEdit->setToolTip(QStringLiteral("Коэффициент стратификации A"));
  EtaEdit->setToolTip(QStringLiteral("Коэффициент рельефа η"));
  FEdit->setToolTip(QStringLiteral("Коэффициент оседания F"));
  side->addWidget(weatherBox);

  auto* windBox = new QGroupBox(QStringLiteral("Ветер"), panel);
  auto* wind = new QGridLayout(windBox);
  auto* directions = new QWidget(windBox);
  auto* directionRow = new QHBoxLayout(directions);
  directionRow->setContentsMargins(0, 0, 0, 0);
  AllDirectionsButton = new QRadioButton(QStringLiteral("все направления"), directions);
  AllDirectionsButton->setObjectName(QStringLiteral("AllDirectionsButton"));
  OneDirectionButton = new QRadioButton(QStringLiteral("направление, °"), directions);
  OneDirectionButton->setObjectName(QStringLiteral("OneDirectionButton"));
  DirectionEdit = NumberEdit(directions, "DirectionEdit");
  directionRow->addWidget(AllDirectionsButton);
  directionRow->addWidget(OneDirectionButton);
  directionRow->addWidget(DirectionEdit);
  directionRow->addStretch(1);
  auto* speeds = new QWidget(windBox);
  auto* speedRow = new QHBoxLayout(speeds);
  speedRow->setContentsMargins(0, 0, 0, 0);
  DangerousSpeedButton = new QRadioButton(QStringLiteral("опасная"), speeds);
  DangerousSpeedButton->setObjectName(QStringLiteral("DangerousSpeedButton"));
  OneSpeedButton = new QRadioButton(QStringLiteral("скорость, м/с"), speeds);
  OneSpeedButton->setObjectName(QStringLiteral("OneSpeedButton"));
  SpeedEdit = NumberEdit(speeds, "SpeedEdit");
  speedRow->addWidget(DangerousSpeedButton);
  speedRow->addWidget(OneSpeedButton);
  speedRow->addWidget(SpeedEdit);
  speedRow->addStretch(1);
  UStarEdit = NumberEdit(windBox, "UStarEdit");
  wind->addWidget(new QLabel(QStringLiteral("Откуда"), windBox), 0, 0);
  wind->addWidget(directions, 0, 1);
  wind->addWidget(new QLabel(QStringLiteral("Скорость"), windBox), 1, 0);
  wind->addWidget(speeds, 1, 1);
  wind->addWidget(new QLabel(QStringLiteral("u*, м/с"), windBox), 2, 0);
  wind->addWidget(UStarEdit, 2, 1);
  side->addWidget(windBox);

  auto* gridBox = new QGroupBox(QStringLiteral("Сетка, изолинии и план"), panel);
  auto* grid = new QGridLayout(gridBox);
  StepEdit = NumberEdit(gridBox, "StepEdit");
  LevelsEdit = new QLineEdit(gridBox);
  LevelsEdit->setObjectName(QStringLiteral("LevelsEdit"));
  ScaleEdit = NumberEdit(gridBox, "ScaleEdit");
  StarXEdit = NumberEdit(gridBox, "StarXEdit");
  StarYEdit = NumberEdit(gridBox, "StarYEdit");
  grid->addWidget(new QLabel(QStringLiteral("Шаг сетки, м"), gridBox), 0, 0);
  grid->addWidget(StepEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Уровни, доли ПДК"), gridBox), 1, 0);
  grid->addWidget(LevelsEdit, 1, 1, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("План, м/пиксель"), gridBox), 2, 0);
  grid->addWidget(ScaleEdit, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("центр x, y, пиксели"), gridBox), 2, 2);
  grid->addWidget(StarXEdit, 2, 3);
  grid->addWidget(StarYEdit, 2, 4);
  grid->setColumnStretch(5, 1);
  ScaleEdit->setToolTip(QStringLiteral("Масштаб плана, м на пиксель"));
  StarXEdit->setToolTip(QStringLiteral("Центр плана x: столбец пикселя звезды"));
  StarYEdit->setToolTip(QStringLiteral("Центр плана y: строка пикселя звезды, сверху"));
  side->addWidget(gridBox);

  auto* buttons = new QHBoxLayout;
  CalculateButton = Button(QStringLiteral("Рассчитать"), panel, "CalculateButton");
  ExportButton = Button(QStringLiteral("Экспорт…"), panel, "ExportButton");
  CloseButton = Button(QStringLiteral("Закрыть"), panel, "CloseButton");
  buttons->addWidget(CalculateButton);
  buttons->addWidget(ExportButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  side->addLayout(buttons);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("SidePanel"));
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(panel->sizeHint().width() + 24);
  scroll->setFrameShape(QFrame::NoFrame);

  ResultLabel = new QLabel(this);
  ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
  ResultLabel->setWordWrap(true);
  ResultLabel->setTextFormat(Qt::PlainText);
  ResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ResultLabel->setMinimumHeight(2 * ResultLabel->fontMetrics().lineSpacing() + 4);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setVisible(false);
  AbortButton = Button(QStringLiteral("Прервать"), this, "AbortButton");
  AbortButton->setVisible(false);
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  StatusLabel->setTextFormat(Qt::PlainText);
  StatusLabel->setFrameShape(QFrame::StyledPanel);

  auto* left = new QVBoxLayout;
  left->addWidget(MapView, 1);
  left->addWidget(ResultLabel);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(ProgressBar, 1);
  progressRow->addWidget(AbortButton);
  left->addLayout(progressRow);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(scroll);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 4);
  outer->addLayout(top, 1);
  outer->addWidget(StatusLabel);

  mirtal::ConnectHandler(CalculateButton, &QPushButton::clicked, this, &MapWindow::CalculateClick);
  mirtal::ConnectHandler(ExportButton, &QPushButton::clicked, this, &MapWindow::ExportClick);
  mirtal::ConnectHandler(CloseButton, &QPushButton::clicked, this, &MapWindow::CloseClick);
  mirtal::ConnectHandler(AbortButton, &QPushButton::clicked, this, &MapWindow::AbortClick);
  mirtal::ConnectHandler(AddSourceButton, &QPushButton::clicked, this, &MapWindow::AddSourceClick);
  mirtal::ConnectHandler(RemoveSourceButton, &QPushButton::clicked, this,
                         &MapWindow::RemoveSourceClick);
  mirtal::ConnectHandler(SourcesGrid, &QTableWidget::cellChanged, this, &MapWindow::CheckCells);
  SourcesGrid->setItemDelegate(
      new TypedCellDelegate(SourcesGrid, [this](int row, int column, const QString& text) {
        mirtal::Guarded([&] { CheckCellsTyping(row, column, text); });
      }));
  mirtal::ConnectHandler(&poll_, &QTimer::timeout, this, &MapWindow::PollRun);
  connect(MapView, &PlanView::PointerAt, this,
          [this](double x, double y) { mirtal::Guarded([&] { ShowPointer(x, y); }); });
  connect(MapView, &PlanView::PointerLeft, this,
          [this] { StatusLabel->setText(fileNotice_.isEmpty() ? planNotice_ : fileNotice_); });
  connect(DirectionEdit, &QLineEdit::textEdited, this,
          [this] { OneDirectionButton->setChecked(true); });
  connect(SpeedEdit, &QLineEdit::textEdited, this, [this] { OneSpeedButton->setChecked(true); });
  poll_.setInterval(kPollMilliseconds);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  exportFolder_ = QFileInfo(documents).isDir() ? documents : QDir::homePath();

  // The plan is the isoline picture's backdrop, looked up in the working directory; without
  // it the map is drawn on a blank of the picture's size.
  try {
    plan_ = mirtal::LoadBitmap(kPlanFile);
  } catch (const Error& e) {
    planNotice_ = QStringLiteral("План %1 не прочитан (%2): карта строится без него.")
                      .arg(kPlanFile, Text(e.what()));
  }
  if (plan_.isNull()) {
    plan_ = QImage(kPlanAreaWidth, kPlanAreaHeight, QImage::Format_RGB32);
    plan_.fill(Qt::white);
  }
  const mirtal::isolines::Point centre = mirtal::isolines::Centre(kPlanAreaWidth, kPlanAreaHeight);
  const mirtal::LoadedMapSettings loaded = mirtal::ReadMapSettings(
      mirtal::MapSettingsPath(), mirtal::DefaultMapSettings(centre.x, centre.y, plan_.height()));
  fileNotice_ = Text(loaded.notice);
  Fill(loaded.settings);
  StatusLabel->setText(fileNotice_.isEmpty() ? planNotice_ : fileNotice_);
  ShowPlanAndSources(loaded.settings);
  MapView->ShowAll();
  // The least size is settled once, before the window first shows; texts that come and go
  // later do not move it.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  setMinimumSize(outer->minimumSize());
}

MapWindow::~MapWindow() { StopRun(); }

void MapWindow::FormShow() {
  // The names come from the store, as the other windows show them.
  const int current = std::max(PollutantBox->currentIndex(), 0);
  ListPollutants(PollutantBox,
                 mirtal::ReadPollutantNames(mirtal::IniFile(mirtal::ResultsStorePath())), current);
}

void MapWindow::Fill(const mirtal::MapSettings& m) {
  const mirtal::MapRequest& r = m.request;
  ListPollutants(PollutantBox, {}, m.pollutant - 1);
  const QSignalBlocker block(SourcesGrid);
  SourcesGrid->setRowCount(static_cast<int>(r.sources.size()));
  for (std::size_t k = 0; k < r.sources.size(); ++k)
    FillSourceRow(static_cast<int>(k), r.sources[k]);
  TvEdit->setText(Number(r.weather.Tv));
  AEdit->setText(Number(r.weather.A));
  EtaEdit->setText(Number(r.weather.eta));
  FEdit->setText(Number(r.weather.F));
  AllDirectionsButton->setChecked(!r.wind.direction);
  OneDirectionButton->setChecked(r.wind.direction.has_value());
  DirectionEdit->setText(Number(r.wind.direction.value_or(0)));
  DangerousSpeedButton->setChecked(!r.wind.speed);
  OneSpeedButton->setChecked(r.wind.speed.has_value());
  SpeedEdit->setText(Number(r.wind.speed.value_or(1)));
  UStarEdit->setText(Number(r.wind.uStar));
  StepEdit->setText(Number(r.step));
  LevelsEdit->setText(Text(mirtal::LevelsText(r.levels, mirtal::DecimalSeparator())));
  ScaleEdit->setText(Number(m.scale));
  StarXEdit->setText(Number(m.starX));
  StarYEdit->setText(Number(m.starY));
  CheckCells();
}

void MapWindow::FillSourceRow(int row, const mirtal::MapSourceRow& s) {
  SourcesGrid->setItem(row, mirtal::SourceColumn::kName, new QTableWidgetItem(Text(s.name)));
  for (int c = mirtal::SourceColumn::kX; c < mirtal::kSourceColumns; ++c)
    SourcesGrid->setItem(
        row, c,
        new QTableWidgetItem(Number(s.*mirtal::kSourceNumbers[c - mirtal::SourceColumn::kX])));
}

void MapWindow::CheckCells() { CheckCellsTyping(-1, -1, QString()); }

void MapWindow::CheckCellsTyping(int typedRow, int typedColumn, const QString& typed) {
  QString problem;
  double shares = 0;
  for (int row = 0; row < SourcesGrid->rowCount() && problem.isEmpty(); ++row) {
    for (int c = 0; c < mirtal::kSourceColumns; ++c) {
      const QTableWidgetItem* item = SourcesGrid->item(row, c);
      const std::string text = row == typedRow && c == typedColumn ? Utf8(typed)
                               : item                              ? Utf8(item->text())
                                                                   : std::string();
      if (const auto p = mirtal::SourceCellProblem(row, c, text, mirtal::DecimalSeparator())) {
        problem = Text(*p);
        break;
      }
      if (c == mirtal::SourceColumn::kShare)
        shares += mirtal::TextToNumber(text, mirtal::DecimalSeparator());
    }
  }
  CellMessageLabel->setText(problem);
  CalculateButton->setEnabled(problem.isEmpty() && !Calculating());
  ShareSumLabel->setText(problem.isEmpty() ? QStringLiteral("Сумма долей: %1 %").arg(Number(shares))
                                           : QString());
}

mirtal::MapSettings MapWindow::SettingsInFields() const {
  mirtal::MapSettings m;
  mirtal::MapRequest& r = m.request;
  m.pollutant = PollutantBox->currentIndex() + 1;
  const char separator = mirtal::DecimalSeparator();
  for (int row = 0; row < SourcesGrid->rowCount(); ++row) {
    auto cell = [&](int c) {
      const QTableWidgetItem* item = SourcesGrid->item(row, c);
      const std::string text = item ? Utf8(item->text()) : std::string();
      if (const auto p = mirtal::SourceCellProblem(row, c, text, separator)) throw Error(*p);
      return text;
    };
    mirtal::MapSourceRow s;
    s.name = cell(mirtal::SourceColumn::kName);
    for (int c = mirtal::SourceColumn::kX; c < mirtal::kSourceColumns; ++c)
      s.*mirtal::kSourceNumbers[c - mirtal::SourceColumn::kX] =
          mirtal::TextToNumber(cell(c), separator);
    r.sources.push_back(s);
  }
  r.weather.Tv = Read(TvEdit, "Температура воздуха Tv");
  r.weather.A = Read(AEdit, "Коэффициент стратификации A");
  r.weather.eta = Read(EtaEdit, "Коэффициент рельефа η");
  r.weather.F = Read(FEdit, "Коэффициент оседания F");
  if (OneDirectionButton->isChecked()) r.wind.direction = Read(DirectionEdit, "Направление ветра");
  if (OneSpeedButton->isChecked()) r.wind.speed = Read(SpeedEdit, "Скорость ветра");
  r.wind.uStar = Read(UStarEdit, "Скорость u*");
  r.step = Read(StepEdit, "Шаг сетки");
  r.levels = mirtal::ParseLevels(Utf8(LevelsEdit->text()), separator);
  m.scale = Read(ScaleEdit, "Масштаб плана");
  m.starX = Read(StarXEdit, "Центр плана x");
  m.starY = Read(StarYEdit, "Центр плана y");
  return m;
}

QString MapWindow::PollutantName() const { return PollutantBox->currentText(); }

void MapWindow::AddSourceClick() {
  const int row = SourcesGrid->rowCount();
  const mirtal::PlanPoint star =
      mirtal::PixelOnPlan(Read(StarXEdit, "Центр плана x"), Read(StarYEdit, "Центр плана y"),
                          plan_.height(), Read(ScaleEdit, "Масштаб плана"));
  {
    const QSignalBlocker block(SourcesGrid);
    SourcesGrid->insertRow(row);
    FillSourceRow(row, mirtal::SiteSourceRow("Источник " + std::to_string(row + 1), star, 0));
  }
  SourcesGrid->setCurrentCell(row, mirtal::SourceColumn::kName);
  CheckCells();
}

void MapWindow::RemoveSourceClick() {
  const int row = SourcesGrid->currentRow();
  if (row < 0) return;
  SourcesGrid->removeRow(row);
  CheckCells();
}

void MapWindow::ShowPlanAndSources(const mirtal::MapSettings& m) {
  MapView->SetPlan(plan_, m.scale > 0 ? m.scale : 1);
  MapView->SetSources(m.request.sources);
}

void MapWindow::CalculateClick() {
  if (Calculating()) return;
  const mirtal::MapSettings settings = SettingsInFields();
  mirtal::CheckSettings(settings);
  const mirtal::MapRequest& request = settings.request;

  const char separator = mirtal::DecimalSeparator();
  mirtal::IniFile store(mirtal::ResultsStorePath());
  const std::string second = mirtal::ReadEntry(store, mirtal::kSecondSection, settings.pollutant);
  if (second.empty()) {
    throw Error("Нет секундного выброса вещества «" + Utf8(PollutantName()) +
                "»: сначала выполните расчёт в окне «Расчет источников выделения ЗВ».");
  }
  const double emission = mirtal::TextToNumber(second, separator);
  const double pdk = mirtal::ReadNumber(store, mirtal::kPdkSection, settings.pollutant, separator);
  store.Release();
  // The shares of the ПДК and the levels' concentrations are taken from it.
  if (!(pdk > 0)) {
    throw Error("ПДК вещества «" + Utf8(PollutantName()) + "» в разделе «PDK» хранилища — " +
                mirtal::NumberText(pdk, separator) + ", а должна быть больше 0.");
  }

  const std::vector<mirtal::MapSource> sources = mirtal::EmittingSources(request, emission);
  const mirtal::MapGrid grid =
      mirtal::RequestGrid(request, sources, pdk, plan_.width() * settings.scale,
                          plan_.height() * settings.scale, separator);

  // The settings are kept with every calculation; a file that cannot be written only
  // costs them at the next start.
  fileNotice_.clear();
  try {
    mirtal::WriteMapSettings(mirtal::MapSettingsPath(), settings);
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
      mirtal::ConcentrationField field =
          mirtal::ComputeConcentrationMap(sources, request.weather, request.wind, grid,
                                          std::thread::hardware_concurrency(), &r->progress);
      if (!field.cancelled) {
        for (MapLevel& level : levels)
          level.lines = mirtal::TraceContour(field.grid, field.c, level.share * pdk);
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
  const mirtal::ConcentrationField& f = outcome.field;
  const mirtal::MapGrid& g = f.grid;
  const int i = static_cast<int>(f.maxNode % g.nx);
  const int j = static_cast<int>(f.maxNode / g.nx);
  const mirtal::PlanPoint at{g.X(i), g.Y(j)};
  const double share = f.max / outcome.pdk;
  const QString took =
      QStringLiteral(" Расчёт занял %1 с.").arg(Number(mirtal::RoundScaled(1000, outcome.seconds)));
  std::optional<MapMaximum> maximum;
  if (f.max > 0) {
    resultText_ =
        QStringLiteral(
            "«%1»: максимум %2 мг/м³ (%3 ПДК) в точке x = %4 м, y = %5 м при ветре %6° и %7 м/с.")
            .arg(usedPollutant_, Number(f.max), Number(share), Number(at.x), Number(at.y),
                 Number(mirtal::RoundScaled(10, f.maxDirection)),
                 Number(mirtal::RoundScaled(1000, f.maxSpeed))) +
        took;
    maximum = MapMaximum{at, QStringLiteral("%1 мг/м³").arg(Rounded(f.max))};
  } else {
    resultText_ =
        QStringLiteral("«%1»: концентрация во всех узлах равна 0.").arg(usedPollutant_) + took;
  }
  // A line that ends rather than closes has run into the edge of the grid.
  std::vector<double> open;
  for (const MapLevel& level : outcome.levels) {
    if (std::any_of(level.lines.begin(), level.lines.end(),
                    [](const mirtal::Polyline& line) { return line.front() != line.back(); }))
      open.push_back(level.share);
  }
  if (!open.empty()) {
    resultText_ += (open.size() == 1 ? QStringLiteral(" Изолиния %1 ПДК доходит")
                                     : QStringLiteral(" Изолинии %1 ПДК доходят"))
                       .arg(Text(mirtal::LevelsText(open, mirtal::DecimalSeparator()))) +
                   QStringLiteral(" до края расчётной области.");
  }
  ResultLabel->setText(resultText_);
  ShowPlanAndSources(used_);
  const QRectF extent(g.X(0), g.Y(0), g.X(g.nx - 1) - g.X(0), g.Y(g.ny - 1) - g.Y(0));
  MapView->SetMap(outcome.levels, maximum, extent);
  MapView->ShowAll();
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
  mirtal::TForm::hideEvent(event);
}

void MapWindow::ShowPointer(double x, double y) {
  QString text = QStringLiteral("x = %1 м, y = %2 м")
                     .arg(Number(mirtal::RoundScaled(10, x)), Number(mirtal::RoundScaled(10, y)));
  if (outcome_) {
    if (const auto c = mirtal::FieldAt(outcome_->field, x, y)) {
      text += QStringLiteral(": %1 мг/м³ (%2 ПДК)").arg(Rounded(*c), Rounded(*c / outcome_->pdk));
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
  QString path = Chooser() ? Chooser()(this, suggested, filters, &filter)
                           : QFileDialog::getSaveFileName(this, QStringLiteral("Экспорт карты"),
                                                          suggested, filters, &filter);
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
  QWidget* area = MapView->viewport();
  QImage image(area->size() * 2, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  image.fill(Qt::white);
  area->render(&image);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
    Refused(path);
}

void MapWindow::ExportCsv(const QString& path) {
  if (!outcome_) throw Error("Сначала рассчитайте карту.");
  const std::string bytes = mirtal::MapCsv(outcome_->field, outcome_->pdk);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.commit())
    Refused(path);
}

namespace {

// Writes a paragraph at the top of `room` and takes its height off it.
void Paragraph(QPainter& painter, QRectF& room, const QString& text, const QFont& font) {
  painter.setFont(font);
  const QRectF used = painter.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text);
  painter.drawText(room, Qt::TextWordWrap | Qt::AlignLeft, text);
  room.setTop(used.bottom() + QFontMetricsF(font).height() * 0.35);
}

QString WindText(const mirtal::MapWind& wind) {
  const QString direction = wind.direction
                                ? QStringLiteral("с направления %1°").arg(Number(*wind.direction))
                                : QStringLiteral("все направления");
  const QString speed =
      wind.speed ? QStringLiteral("скорость %1 м/с").arg(Number(*wind.speed))
                 : QStringLiteral("опасные скорости до u* = %1 м/с").arg(Number(wind.uStar));
  return direction + QStringLiteral(", ") + speed;
}

}  // namespace

void MapWindow::ExportPdf(const QString& path) {
  const mirtal::MapSettings m = outcome_ ? used_ : SettingsInFields();
  const mirtal::MapRequest& r = m.request;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) Refused(path);
  {
    QPdfWriter pdf(&file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    pdf.setResolution(150);
    pdf.setTitle(windowTitle());
    pdf.setCreator(QStringLiteral("mirtal"));
    QPainter painter;
    if (!painter.begin(&pdf)) Refused(path);
    const QRectF page(0, 0, pdf.width(), pdf.height());
    QRectF room = page;
    const QString pollutant = outcome_ ? usedPollutant_ : PollutantName();
    Paragraph(painter, room, QStringLiteral("Карта приземных концентраций: %1").arg(pollutant),
              ReportFont(15, true));

    // The map as the window shows it, to scale, on the left two thirds.
    const QRectF plan = MapView->VisiblePlan();
    QRectF box(room.left(), room.top(), page.width() * 0.64, room.height());
    const double unit = std::max(plan.width() / box.width(), plan.height() / box.height());
    const QRectF target(box.left(), box.top(), plan.width() / unit, plan.height() / unit);
    painter.save();
    painter.setClipRect(target);
    MapView->RenderPlan(painter, target, plan);
    painter.setFont(ReportFont(8));
    PlanView::DrawOverlay(painter, target, unit, MapView->Levels());
    painter.restore();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target);

    QRectF text(box.right() + page.width() * 0.025, room.top(), 0, room.height());
    text.setRight(page.right());
    const QFont body = ReportFont(9);
    const QFont heading = ReportFont(9, true);
    Paragraph(
        painter, text,
        QStringLiteral("Дата: %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
        body);
    Paragraph(painter, text, QStringLiteral("Результат"), heading);
    Paragraph(painter, text, outcome_ ? resultText_ : QStringLiteral("Карта не рассчитана."), body);
    Paragraph(painter, text, QStringLiteral("Исходные данные"), heading);
    if (outcome_)
      Paragraph(painter, text, QStringLiteral("ПДК %1 мг/м³").arg(Number(outcome_->pdk)), body);
    Paragraph(painter, text,
              QStringLiteral("Погода: Tv = %1 °C, A = %2, η = %3, F = %4")
                  .arg(Number(r.weather.Tv), Number(r.weather.A), Number(r.weather.eta),
                       Number(r.weather.F)),
              body);
    Paragraph(painter, text, QStringLiteral("Ветер: ") + WindText(r.wind), body);
    Paragraph(
        painter, text,
        QStringLiteral("Шаг сетки %1 м; изолинии в долях ПДК: %2")
            .arg(Number(r.step), Text(mirtal::LevelsText(r.levels, mirtal::DecimalSeparator()))),
        body);
    Paragraph(painter, text, QStringLiteral("Источники (M из секундных выбросов)"), heading);
    for (const mirtal::MapSourceRow& s : r.sources) {
      Paragraph(painter, text,
                QStringLiteral("%1: X = %2 м, Y = %3 м, H = %4 м, D = %5 м, w0 = %6 м/с, "
                               "Tg = %7 °C, доля %8 %")
                    .arg(Text(s.name), Number(s.X), Number(s.Y), Number(s.H), Number(s.D),
                         Number(s.w0), Number(s.Tg), Number(s.share)),
                body);
    }
    Paragraph(painter, text,
              QStringLiteral("Формулы одиночного источника, сложенные по источникам; без фоновой "
                             "концентрации и без учёта застройки."),
              ReportFont(8));
    painter.end();
  }
  if (!file.commit()) Refused(path);
}

}  // namespace mirtal
