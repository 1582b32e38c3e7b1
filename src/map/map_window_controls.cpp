// The map window's controls, built group by group, and their wiring to the handlers.
#include "map/map_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <utility>

#include "platform/controls.h"
#include "platform/errors.h"

namespace mirtal {
namespace {

// Controls placed by the window's layouts.
QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  QLineEdit* edit = NewEdit(parent, QString::fromLatin1(name), QString(), QRect());
  edit->setMaximumWidth(70);
  return edit;
}

QPushButton* Button(const QString& caption, QWidget* parent, const char* name) {
  return NewButton(parent, QString::fromLatin1(name), caption, QRect());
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

QScrollArea* MapWindow::BuildSidePanel() {
  auto* panel = new QWidget;
  auto* side = new QVBoxLayout(panel);
  side->setContentsMargins(4, 4, 4, 4);
  side->addLayout(BuildPollutantRow(panel));
  side->addWidget(BuildSourcesBox(panel), 1);
  side->addWidget(BuildWeatherBox(panel));
  side->addWidget(BuildWindBox(panel));
  side->addWidget(BuildGridBox(panel));
  // What keeps "Рассчитать" waiting, a cell's or a field's, just above it.
  CellMessageLabel = new QLabel(panel);
  CellMessageLabel->setObjectName(QStringLiteral("CellMessageLabel"));
  CellMessageLabel->setWordWrap(true);
  SetColour(CellMessageLabel, QPalette::WindowText, kMaroon);
  side->addWidget(CellMessageLabel);
  side->addLayout(BuildCommandButtons(panel));

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("SidePanel"));
  scroll->setWidget(panel);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setMinimumWidth(panel->sizeHint().width() + 24);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

QLayout* MapWindow::BuildPollutantRow(QWidget* panel) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Вещество"), panel));
  PollutantBox = new QComboBox(panel);
  PollutantBox->setObjectName(QStringLiteral("PollutantBox"));
  row->addWidget(PollutantBox, 1);
  return row;
}

QGroupBox* MapWindow::BuildSourcesBox(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Источники"), panel);
  auto* sources = new QVBoxLayout(box);
  SourcesGrid = new QTableWidget(0, kSourceColumns, box);
  SourcesGrid->setObjectName(QStringLiteral("SourcesGrid"));
  QStringList titles;
  for (const char* title : kSourceColumnTitles) titles << Text(title);
  SourcesGrid->setHorizontalHeaderLabels(titles);
  SourcesGrid->verticalHeader()->setDefaultSectionSize(22);
  SourcesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  SourcesGrid->horizontalHeader()->setSectionResizeMode(SourceColumn::kName, QHeaderView::Stretch);
  SourcesGrid->setMinimumHeight(100);
  sources->addWidget(SourcesGrid);
  auto* rowButtons = new QHBoxLayout;
  AddSourceButton = Button(QStringLiteral("Добавить"), box, "AddSourceButton");
  RemoveSourceButton = Button(QStringLiteral("Удалить"), box, "RemoveSourceButton");
  ShareSumLabel = new QLabel(box);
  ShareSumLabel->setObjectName(QStringLiteral("ShareSumLabel"));
  rowButtons->addWidget(AddSourceButton);
  rowButtons->addWidget(RemoveSourceButton);
  rowButtons->addStretch(1);
  rowButtons->addWidget(ShareSumLabel);
  sources->addLayout(rowButtons);
  auto* emissionNote = new QLabel(
      QStringLiteral("Доля выброса площадки, %: M = доля × секундный выброс вещества, г/с"), box);
  emissionNote->setObjectName(QStringLiteral("EmissionNote"));
  emissionNote->setWordWrap(true);
  sources->addWidget(emissionNote);
  return box;
}

QGroupBox* MapWindow::BuildWeatherBox(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Погода"), panel);
  auto* weather = new QGridLayout(box);
  TvEdit = NumberEdit(box, "TvEdit");
  AEdit = NumberEdit(box, "AEdit");
  EtaEdit = NumberEdit(box, "EtaEdit");
  FEdit = NumberEdit(box, "FEdit");
  weather->addWidget(new QLabel(QStringLiteral("Воздух Tv, °C"), box), 0, 0);
  weather->addWidget(TvEdit, 0, 1);
  weather->addWidget(new QLabel(QStringLiteral("Стратификация A"), box), 0, 2);
  weather->addWidget(AEdit, 0, 3);
  weather->addWidget(new QLabel(QStringLiteral("Рельеф η"), box), 1, 0);
  weather->addWidget(EtaEdit, 1, 1);
  weather->addWidget(new QLabel(QStringLiteral("Оседание F"), box), 1, 2);
  weather->addWidget(FEdit, 1, 3);
  weather->setColumnStretch(4, 1);
  // The messages name these fields in full.
  TvEdit->setToolTip(QStringLiteral("Температура воздуха Tv, °C"));
  AEdit->setToolTip(QStringLiteral("Коэффициент стратификации A"));
  EtaEdit->setToolTip(QStringLiteral("Коэффициент рельефа η"));
  FEdit->setToolTip(QStringLiteral("Коэффициент оседания F"));
  return box;
}

QGroupBox* MapWindow::BuildWindBox(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Ветер"), panel);
  auto* wind = new QGridLayout(box);
  auto* directions = new QWidget(box);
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
  auto* speeds = new QWidget(box);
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
  UStarEdit = NumberEdit(box, "UStarEdit");
  wind->addWidget(new QLabel(QStringLiteral("Откуда"), box), 0, 0);
  wind->addWidget(directions, 0, 1);
  wind->addWidget(new QLabel(QStringLiteral("Скорость"), box), 1, 0);
  wind->addWidget(speeds, 1, 1);
  wind->addWidget(new QLabel(QStringLiteral("u*, м/с"), box), 2, 0);
  wind->addWidget(UStarEdit, 2, 1);
  DirectionEdit->setToolTip(
      QStringLiteral("Откуда дует ветер, градусы от севера по часовой "
                     "стрелке; за пределами 0–360 берётся остаток от 360"));
  UStarEdit->setToolTip(
      QStringLiteral("Скорость u*: до неё перебираются скорости ветра через 0,5 м/с"));
  return box;
}

QGroupBox* MapWindow::BuildGridBox(QWidget* panel) {
  auto* box = new QGroupBox(QStringLiteral("Сетка, изолинии и план"), panel);
  auto* grid = new QGridLayout(box);
  StepEdit = NumberEdit(box, "StepEdit");
  LevelsEdit = new QLineEdit(box);
  LevelsEdit->setObjectName(QStringLiteral("LevelsEdit"));
  ScaleEdit = NumberEdit(box, "ScaleEdit");
  StarXEdit = NumberEdit(box, "StarXEdit");
  StarYEdit = NumberEdit(box, "StarYEdit");
  grid->addWidget(new QLabel(QStringLiteral("Шаг сетки, м"), box), 0, 0);
  grid->addWidget(StepEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Уровни, доли ПДК"), box), 1, 0);
  grid->addWidget(LevelsEdit, 1, 1, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("План, м/пиксель"), box), 2, 0);
  grid->addWidget(ScaleEdit, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("центр x, y, пиксели"), box), 2, 2);
  grid->addWidget(StarXEdit, 2, 3);
  grid->addWidget(StarYEdit, 2, 4);
  grid->setColumnStretch(5, 1);
  ScaleEdit->setToolTip(QStringLiteral("Масштаб плана, м на пиксель"));
  StarXEdit->setToolTip(QStringLiteral("Центр плана x: столбец пикселя звезды"));
  StarYEdit->setToolTip(QStringLiteral("Центр плана y: строка пикселя звезды, сверху"));
  return box;
}

QLayout* MapWindow::BuildCommandButtons(QWidget* panel) {
  auto* buttons = new QHBoxLayout;
  CalculateButton = Button(QStringLiteral("Рассчитать"), panel, "CalculateButton");
  ExportButton = Button(QStringLiteral("Экспорт…"), panel, "ExportButton");
  CloseButton = Button(QStringLiteral("Закрыть"), panel, "CloseButton");
  buttons->addWidget(CalculateButton);
  buttons->addWidget(ExportButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  return buttons;
}

void MapWindow::BuildProgressAndStatus() {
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
}

QLayout* MapWindow::Arrange(QScrollArea* side) {
  auto* left = new QVBoxLayout;
  left->addWidget(MapView, 1);
  left->addWidget(ResultLabel);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(ProgressBar, 1);
  progressRow->addWidget(AbortButton);
  left->addLayout(progressRow);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addWidget(side);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 4);
  outer->addLayout(top, 1);
  outer->addWidget(StatusLabel);
  return outer;
}

void MapWindow::ConnectHandlers() {
  ConnectHandler(CalculateButton, &QPushButton::clicked, this, &MapWindow::CalculateClick);
  ConnectHandler(ExportButton, &QPushButton::clicked, this, &MapWindow::ExportClick);
  ConnectHandler(CloseButton, &QPushButton::clicked, this, &MapWindow::CloseClick);
  ConnectHandler(AbortButton, &QPushButton::clicked, this, &MapWindow::AbortClick);
  ConnectHandler(AddSourceButton, &QPushButton::clicked, this, &MapWindow::AddSourceClick);
  ConnectHandler(RemoveSourceButton, &QPushButton::clicked, this, &MapWindow::RemoveSourceClick);
  connect(SourcesGrid, &QTableWidget::cellChanged, this, [this](int row, int column) {
    Guarded([&] {
      TrimName(row, column);
      CheckCells();
    });
  });
  SourcesGrid->setItemDelegate(
      new TypedCellDelegate(SourcesGrid, [this](int row, int column, const QString& text) {
        Guarded([&] { CheckCellsTyping(row, column, text); });
      }));
  ConnectHandler(&poll_, &QTimer::timeout, this, &MapWindow::PollRun);
  connect(MapView, &PlanView::PointerAt, this,
          [this](double x, double y) { Guarded([&] { ShowPointer(x, y); }); });
  connect(MapView, &PlanView::PointerLeft, this,
          [this] { StatusLabel->setText(fileNotice_.isEmpty() ? planNotice_ : fileNotice_); });
  connect(DirectionEdit, &QLineEdit::textEdited, this,
          [this] { OneDirectionButton->setChecked(true); });
  connect(SpeedEdit, &QLineEdit::textEdited, this, [this] { OneSpeedButton->setChecked(true); });
  // Every field is checked as it is typed, and the cells again, since the gas is compared with
  // the air; a chosen direction or speed is checked, one not chosen is not.
  for (QLineEdit* edit : {TvEdit, AEdit, EtaEdit, FEdit, DirectionEdit, SpeedEdit, UStarEdit,
                          StepEdit, LevelsEdit, ScaleEdit, StarXEdit, StarYEdit})
    ConnectHandler(edit, &QLineEdit::textEdited, this, &MapWindow::CheckCells);
  for (QRadioButton* button : {OneDirectionButton, OneSpeedButton})
    ConnectHandler(button, &QRadioButton::toggled, this, &MapWindow::CheckCells);
  ConnectHandler(DirectionEdit, &QLineEdit::editingFinished, this,
                 &MapWindow::ShowDirectionWithin360);
}

}  // namespace mirtal
