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
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcut>

#include <algorithm>
#include <functional>
#include <utility>

#include "map/place_cells.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/string_grid.h"

namespace mirtal {
namespace {

// Controls placed by the window's layouts.
// The side panel's least width, pixels: the tables scroll across within it.
constexpr int kSidePanelWidth = 470;

// The empty rectangle passed here, and in Button below, gives no position or size: the layouts of
// the Build methods place these controls. A control made this way and not added to a layout would
// stay unplaced.
QLineEdit* NumberEdit(QWidget* parent, const char* name) {
  QLineEdit* edit = NewEdit(parent, QString::fromLatin1(name), QString(), QRect());
  // A line edit takes whatever width its layout offers, so this cap is what keeps a number's field
  // short and leaves the rest of the row to the stretch items.
  edit->setMaximumWidth(70);
  return edit;
}

QPushButton* Button(const QString& caption, QWidget* parent, const char* name) {
  return NewButton(parent, QString::fromLatin1(name), caption, QRect());
}

// A table's cell editor, which tells every keystroke, so a cell is checked as it is typed;
// the source table's kinds are chosen from a list.
class TypedCellDelegate final : public QStyledItemDelegate {
 public:
  using Typed = std::function<void(int row, int column, const QString& text)>;
  // The callback is run from an open editor, before the cell itself has changed. A kindColumn of
  // -1 matches no column, since a valid index counts from 0, so such a table gets text editors
  // throughout and its kinds list goes unused.
  TypedCellDelegate(QObject* parent, Typed typed, int kindColumn, QStringList kinds)
      : QStyledItemDelegate(parent),
        typed_(std::move(typed)),
        kindColumn_(kindColumn),
        kinds_(std::move(kinds)) {}

  // Chooses between two ways of editing. The kind column gets a list whose choice goes straight
  // into the cell; the other columns get the base class's editor, with its typing reported through
  // typed_ while the cell keeps its old content until the edit is committed.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (index.column() == kindColumn_) {
      // The base delegate moves the cell's value in and out of this box through its user property,
      // the current text. So what lands in the cell is the kind's name as listed, and a cell's
      // text has to match a listed name for the box to open on it.
      auto* kinds = new QComboBox(parent);
      kinds->setObjectName(QStringLiteral("KindEditor"));
      kinds->addItems(kinds_);
      // The kind chosen is the cell's at once, as a typed text is at Enter.
      connect(kinds, &QComboBox::activated, this, [this, kinds] {
        // createEditor is const, but commitData and closeEditor are signals of the non-const
        // delegate, hence the cast. Their order matters: the view writes the choice to the cell
        // while it still knows the editor, and closing first would drop the editor and lose the
        // choice.
        auto* self = const_cast<TypedCellDelegate*>(this);
        emit self->commitData(kinds);
        emit self->closeEditor(kinds);
      });
      return kinds;
    }
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base class picks the editor by the type of the cell's value, a line edit for text. An
    // editor of another kind is returned as it is and its typing is not reported.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      // The index is a reference good only for this call, so the numbers are copied for the
      // lambda. They name the cell as it stood when the editor opened; rows inserted or removed
      // above it during the edit would make them point at another cell. textEdited comes from the
      // user's typing and not from the text the delegate puts in at the start, so opening a cell
      // reports nothing.
      const int row = index.row();
      const int column = index.column();
      QObject::connect(line, &QLineEdit::textEdited, line,
                       [this, row, column](const QString& text) { typed_(row, column, text); });
    }
    return editor;
  }

 private:
  Typed typed_;
  int kindColumn_;
  QStringList kinds_;
};

// The array's length is deduced, and its order is kept: the name at index 2 becomes item 2 of the
// list. Column titles and kind lists built this way therefore line up with the constants that
// index the same arrays.
template <std::size_t N>
QStringList Names(const std::array<const char*, N>& names) {
  QStringList list;
  for (const char* name : names) list << Text(name);
  return list;
}

// An editable table of the side panel: its columns titled, its rows a line of the font high.
QTableWidget* InputTable(QWidget* parent, const char* name, const QStringList& titles) {
  // The table starts without rows, and its column count comes from the titles, so a title added to
  // the list adds a column too.
  auto* table = new QTableWidget(0, static_cast<int>(titles.size()), parent);
  table->setObjectName(QString::fromLatin1(name));
  table->setHorizontalHeaderLabels(titles);
  table->verticalHeader()->setDefaultSectionSize(22);
  // Interactive lets the user drag the columns and lets the pages' setColumnWidth calls take
  // effect; in the stretching or fit-to-contents modes those widths would be ignored.
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // This floor keeps the layout from squeezing the table to a sliver. Pages that hold two tables
  // set a lower one afterwards on the smaller table.
  table->setMinimumHeight(120);
  return table;
}

// The selected cells as tab-separated text under their columns' titles, row by row in the
// order shown; the whole table when nothing is selected.
QString SelectionText(const QTableWidget& grid) {
  // Rows and columns are collected apart, and the text is the rectangle of the rows touched by the
  // columns touched, so a scattered selection still pastes as a regular table.
  std::vector<int> rows, columns;
  const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
  for (const QModelIndex& index : selected) {
    rows.push_back(index.row());
    columns.push_back(index.column());
  }
  if (selected.isEmpty()) {
    for (int r = 0; r < grid.rowCount(); ++r) rows.push_back(r);
    for (int c = 0; c < grid.columnCount(); ++c) columns.push_back(c);
  }
  // A row is collected once for each of its selected cells, so duplicates must go, and unique
  // drops only neighbouring ones, hence the sort first. Cells (2,1), (0,3) and (2,3) give rows 2,
  // 0, 2 and columns 1, 3, 3, which become rows 0, 2 and columns 1, 3.
  for (auto* v : {&rows, &columns}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  QStringList lines;
  QStringList titles;
  for (const int c : columns)
    titles << (grid.horizontalHeaderItem(c) ? grid.horizontalHeaderItem(c)->text() : QString());
  lines << titles.join(u'\t');
  for (const int r : rows) {
    QStringList cells;
    for (const int c : columns) {
      const QTableWidgetItem* item = grid.item(r, c);
      // A cell inside the rectangle but outside the selection, or one without an item, gives an
      // empty string instead of being skipped, so that later cells stay under their titles. With
      // (2,1), (0,3) and (2,3) selected, row 0 begins with an empty cell and then has the text of
      // column 3.
      cells << (item && (selected.isEmpty() || item->isSelected()) ? item->text() : QString());
    }
    lines << cells.join(u'\t');
  }
  return lines.join(u'\n') + u'\n';
}

// Ctrl+C on a table copies its selection as text, in place of the view's current cell alone.
class CopyFilter final : public QObject {
 public:
  // The grid is the filter's parent, so it deletes the filter with itself and the caller keeps no
  // pointer. The caller still has to install the filter on the grid.
  explicit CopyFilter(QTableWidget* grid) : QObject(grid), grid_(grid) {}

  // Returning true stops the key press from reaching the table, whose own copying would replace
  // the clipboard with the current cell's text. Other events return false and go on as usual. The
  // event's type is tested before the cast, which is valid for key events only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != grid_ || event->type() != QEvent::KeyPress ||
        !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
      return false;
    Guarded([&] { QGuiApplication::clipboard()->setText(SelectionText(*grid_)); });
    return true;
  }

 private:
  // Not owned; the filter is this grid's child and so does not outlive it.
  QTableWidget* grid_;
};

// Wrapping matters for the width of the side panel: an unwrapped note would ask for its whole
// length on one line, and BuildSidePanel turns the panel's wished width into a minimum.
QLabel* Note(const QString& text, QWidget* parent, const char* name) {
  auto* note = new QLabel(text, parent);
  note->setObjectName(QString::fromLatin1(name));
  note->setWordWrap(true);
  return note;
}

}  // namespace

// Creates the input tabs, the message label and the command buttons, filling the window's public
// pointers on the way. It has to run before ConnectHandlers, which uses those pointers without
// checking them for null.
QScrollArea* MapWindow::BuildSidePanel() {
  // Made without a parent because setWidget below hands it to the scroll area, which then owns it.
  // The tab pages work the same way: addTab takes them over.
  auto* panel = new QWidget;
  auto* side = new QVBoxLayout(panel);
  side->setContentsMargins(4, 4, 4, 4);
  InputTabs = new QTabWidget(panel);
  InputTabs->setObjectName(QStringLiteral("InputTabs"));
  InputTabs->addTab(BuildSourcesPage(), QStringLiteral("Источники"));
  InputTabs->addTab(BuildEmissionsPage(), QStringLiteral("Выбросы, г/с"));
  InputTabs->addTab(BuildBackgroundPage(), QStringLiteral("Фон и группы"));
  auto* conditions = new QWidget;
  auto* boxes = new QVBoxLayout(conditions);
  boxes->addWidget(BuildWeatherBox(conditions));
  boxes->addWidget(BuildWindBox(conditions));
  boxes->addWidget(BuildGridBox(conditions));
  boxes->addStretch(1);
  InputTabs->addTab(conditions, QStringLiteral("Погода и сетка"));
  InputTabs->addTab(BuildPlacesPage(), QStringLiteral("Точки и зоны"));
  // The tabs alone have a stretch, so spare height goes to the tables while the message and the
  // buttons keep their own height at the bottom.
  side->addWidget(InputTabs, 1);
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
  // With the horizontal scroll bar off, whatever is wider than the area would be out of reach, so
  // the area may not get narrower than the panel wishes. The hint is read here because it counts
  // only the controls built so far. A hint of 430 gives 470 + 24 = 494 pixels, one of 520 gives
  // 544.
  scroll->setMinimumWidth(std::max(panel->sizeHint().width(), kSidePanelWidth) + 24);
  scroll->setFrameShape(QFrame::NoFrame);
  return scroll;
}

// Joins the delegate to CheckCellsTyping, adding the grid to the row, column and text so that the
// check knows which table the unfinished text belongs to. The view does not take ownership of a
// delegate, so the grid is made its parent.
void MapWindow::CheckAsTyped(QTableWidget* grid, int kindColumn, const QStringList& kinds) {
  grid->setItemDelegate(new TypedCellDelegate(
      grid,
      [this, grid](int row, int column, const QString& text) {
        Guarded([&] { CheckCellsTyping({grid, row, column, text}); });
      },
      kindColumn, kinds));
}

QLayout* MapWindow::BuildShownRow(QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Показать"), parent));
  ShownBox = new QComboBox(parent);
  ShownBox->setObjectName(QStringLiteral("ShownBox"));
  // The box's items are replaced while the window is open, pollutants and groups before a
  // calculation and fields after it, so its width has to follow the contents.
  ShownBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  ShownBox->setToolTip(
      QStringLiteral("Вещество или группа суммации на карте; все они рассчитаны вместе"));
  row->addWidget(ShownBox);
  WithBackgroundBox = new QCheckBox(QStringLiteral("изолинии с фоном"), parent);
  WithBackgroundBox->setObjectName(QStringLiteral("WithBackgroundBox"));
  row->addWidget(WithBackgroundBox);
  row->addStretch(1);
  return row;
}

QWidget* MapWindow::BuildSourcesPage() {
  auto* page = new QWidget;
  auto* sources = new QVBoxLayout(page);
  QStringList titles;
  for (const char* title : kSourceColumnTitles) titles << Text(title);
  SourcesGrid = InputTable(page, "SourcesGrid", titles);
  SourcesGrid->setColumnWidth(SourceColumn::kName, 150);
  SourcesGrid->setColumnWidth(SourceColumn::kKind, 130);
  // Sets the columns from kX to the end, so a different width for one of them has to be set after
  // this loop; set before it, the width would be overwritten.
  for (int c = SourceColumn::kX; c < kSourceColumns; ++c) SourcesGrid->setColumnWidth(c, 70);
  // The kind is picked from kSourceKindNames, so a spelling outside the list cannot be typed into
  // this column.
  CheckAsTyped(SourcesGrid, SourceColumn::kKind, Names(kSourceKindNames));
  sources->addWidget(SourcesGrid);
  auto* rowButtons = new QHBoxLayout;
  AddSourceButton = Button(QStringLiteral("Добавить"), page, "AddSourceButton");
  RemoveSourceButton = Button(QStringLiteral("Удалить"), page, "RemoveSourceButton");
  FromPassButton = Button(QStringLiteral("Из расчёта выбросов"), page, "FromPassButton");
  FromPassButton->setToolTip(QStringLiteral(
      "Заполнить таблицу 18 источниками последнего полного расчёта в окне «Расчет источников "
      "выделения ЗВ»: их выбросы, г/с, у звезды плана"));
  rowButtons->addWidget(AddSourceButton);
  rowButtons->addWidget(RemoveSourceButton);
  rowButtons->addStretch(1);
  rowButtons->addWidget(FromPassButton);
  sources->addLayout(rowButtons);
  sources->addWidget(Note(QStringLiteral("Точечный: H, D, w0, Tg; холодный: H, D, w0; "
                                         "площадной: центр X, Y, длина, ширина, поворот, H. "
                                         "Источник можно перетащить на плане."),
                          page, "KindsNote"));
  return page;
}

QWidget* MapWindow::BuildEmissionsPage() {
  auto* page = new QWidget;
  auto* emissions = new QVBoxLayout(page);
  // Column 0 names the source, which makes the column number equal to the pollutant number:
  // pollutant 3 is in column 3. A further column put before the pollutants would shift that match,
  // and the loops from 1 to kPollutantCount with it.
  QStringList titles{QStringLiteral("Источник")};
  for (int p = 1; p <= kPollutantCount; ++p) titles << QStringLiteral("вещество %1, г/с").arg(p);
  EmissionsGrid = InputTable(page, "EmissionsGrid", titles);
  EmissionsGrid->setColumnWidth(0, 150);
  for (int p = 1; p <= kPollutantCount; ++p) EmissionsGrid->setColumnWidth(p, 110);
  // With no kind column given, the default of -1 applies and the cells are edited as text.
  CheckAsTyped(EmissionsGrid);
  emissions->addWidget(EmissionsGrid);
  emissions->addWidget(Note(QStringLiteral("Секундный выброс M каждого вещества, г/с, по строкам "
                                           "источников; рассчитываются вещества с выбросом."),
                            page, "EmissionNote"));
  return page;
}

QWidget* MapWindow::BuildBackgroundPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  BackgroundGrid = InputTable(page, "BackgroundGrid",
                         {QStringLiteral("Вещество"), QStringLiteral("ПДК, мг/м³"),
                          QStringLiteral("Фон, мг/м³")});
  // One fixed row per pollutant, which is why this table has no buttons for adding and removing.
  // The groups refer to pollutants by row number, so the order of the rows carries meaning. The
  // new rows have no items yet, and item() returns null for a cell until it is filled.
  BackgroundGrid->setRowCount(kPollutantCount);
  BackgroundGrid->setColumnWidth(0, 200);
  BackgroundGrid->setColumnWidth(1, 90);
  BackgroundGrid->setColumnWidth(2, 90);
  CheckAsTyped(BackgroundGrid);
  layout->addWidget(BackgroundGrid, 3);
  QStringList titles;
  for (const char* title : kGroupColumnTitles) titles << Text(title);
  GroupsGrid = InputTable(page, "GroupsGrid", titles);
  // Lowers the 120 pixels set by InputTable, since two tables share this page. Spare height is
  // split 3 to 2 between the pollutants and the groups.
  GroupsGrid->setMinimumHeight(80);
  GroupsGrid->setColumnWidth(GroupColumn::kName, 200);
  // The last column takes what the others leave, so a width set for it would have no effect.
  GroupsGrid->horizontalHeader()->setStretchLastSection(true);
  CheckAsTyped(GroupsGrid);
  layout->addWidget(new QLabel(QStringLiteral("Группы суммации"), page));
  layout->addWidget(GroupsGrid, 2);
  auto* rowButtons = new QHBoxLayout;
  AddGroupButton = Button(QStringLiteral("Добавить группу"), page, "AddGroupButton");
  RemoveGroupButton = Button(QStringLiteral("Удалить группу"), page, "RemoveGroupButton");
  rowButtons->addWidget(AddGroupButton);
  rowButtons->addWidget(RemoveGroupButton);
  rowButtons->addStretch(1);
  layout->addLayout(rowButtons);
  layout->addWidget(Note(QStringLiteral("Фон прибавляется к полю вещества. В группе — номера "
                                        "веществ по строкам таблицы выше, через «;»: её поле — "
                                        "сумма долей ПДК при каждом ветре."),
                         page, "GroupsNote"));
  return page;
}

QWidget* MapWindow::BuildPlacesPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // A table of places under its title, its buttons below it: add and remove on the left,
  // the click mode on the right.
  const auto table = [&](QTableWidget* grid, const char* title, int stretch, int kindColumn,
                         const QStringList& kinds, QPushButton* add, QPushButton* remove,
                         QPushButton* mode, const QString& modeTip) {
    // What the two tables share is set here; the widths and heights that differ are set before the
    // lambda is called. The buttons come in as arguments read at the call, so they must have been
    // created by then, otherwise null pointers would go into the layout.
    grid->setColumnWidth(0, 150);
    grid->horizontalHeader()->setStretchLastSection(true);
    CheckAsTyped(grid, kindColumn, kinds);
    layout->addWidget(new QLabel(QString::fromUtf8(title), page));
    layout->addWidget(grid, stretch);
    // A checkable button shows by staying pressed that its mode is on. Qt flips the state before
    // it emits clicked, so the click handler already finds the new state.
    mode->setCheckable(true);
    mode->setToolTip(modeTip + QStringLiteral("; Esc или эта кнопка ещё раз — конец"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(mode);
    layout->addLayout(buttons);
  };
  PointsGrid = InputTable(page, "PointsGrid", Names(kPointColumnTitles));
  PointsGrid->setColumnWidth(PointColumn::kX, 70);
  PointsGrid->setColumnWidth(PointColumn::kY, 70);
  AddPointButton = Button(QStringLiteral("Добавить точку"), page, "AddPointButton");
  RemovePointButton = Button(QStringLiteral("Удалить точку"), page, "RemovePointButton");
  PointModeButton = Button(QStringLiteral("Точка"), page, "PointModeButton");
  // The 3 here and the 2 for the zones are stretch factors: of 100 spare pixels the points table
  // gets about 60 and the zones about 40.
  table(PointsGrid, "Расчётные точки", 3, PointColumn::kKind, Names(kPointKindNames),
        AddPointButton, RemovePointButton, PointModeButton,
        QStringLiteral("Щелчок по карте добавляет точку"));
  ZonesGrid = InputTable(page, "ZonesGrid", Names(kZoneColumnTitles));
  ZonesGrid->setMinimumHeight(90);
  ZonesGrid->setColumnWidth(ZoneColumn::kKind, 100);
  AddZoneButton = Button(QStringLiteral("Добавить зону"), page, "AddZoneButton");
  RemoveZoneButton = Button(QStringLiteral("Удалить зону"), page, "RemoveZoneButton");
  VertexModeButton = Button(QStringLiteral("Вершина"), page, "VertexModeButton");
  table(ZonesGrid, "Зоны", 2, ZoneColumn::kKind, Names(kZoneKindNames), AddZoneButton,
        RemoveZoneButton, VertexModeButton,
        QStringLiteral("Щелчок по карте добавляет вершину выбранной зоне"));
  auto* spacing = new QHBoxLayout;
  SpacingEdit = NumberEdit(page, "SpacingEdit");
  SpacingEdit->setToolTip(QStringLiteral("Шаг точек на границе СЗЗ, м"));
  spacing->addWidget(new QLabel(QStringLiteral("Точки на границе СЗЗ через, м"), page));
  spacing->addWidget(SpacingEdit);
  spacing->addStretch(1);
  layout->addLayout(spacing);
  layout->addWidget(Note(QStringLiteral("Вершины зоны — пары «x y» в метрах через «;». На "
                                        "границе СЗЗ точки ставятся в каждой вершине и через "
                                        "заданный шаг."),
                         page, "PlacesNote"));
  return page;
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
  // Columns 0 to 3 hold the labels and fields; the empty column 4 takes the spare width, so the
  // pairs stay together on the left when the panel widens.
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
  // Radio buttons exclude one another among those with the same parent. The directions and the
  // speeds therefore each get a widget of their own; put directly in the box, the four buttons
  // would form one group, and choosing a speed would clear the chosen direction.
  auto* directions = new QWidget(box);
  auto* directionRow = new QHBoxLayout(directions);
  // Without this the inner widget would add its layout's margins and the row would stand away from
  // its label and from the u* field below.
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
  // Made directly and not by NumberEdit, because it holds a list of levels and the 70-pixel cap
  // would hide most of it.
  LevelsEdit = new QLineEdit(box);
  LevelsEdit->setObjectName(QStringLiteral("LevelsEdit"));
  ScaleEdit = NumberEdit(box, "ScaleEdit");
  StarXEdit = NumberEdit(box, "StarXEdit");
  StarYEdit = NumberEdit(box, "StarYEdit");
  grid->addWidget(new QLabel(QStringLiteral("Шаг сетки, м"), box), 0, 0);
  grid->addWidget(StepEdit, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Уровни, доли ПДК"), box), 1, 0);
  // Spans one row and four columns, 1 to 4, so its right edge meets that of StarYEdit in column 4.
  // A column added to the last row means changing this span and the stretch column 5.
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

// The buttons are children of the panel from the start, as a layout positions widgets but does not
// own them. The returned layout has no parent yet, and the caller must add it to another one to
// have it owned.
QLayout* MapWindow::BuildCommandButtons(QWidget* panel) {
  auto* buttons = new QHBoxLayout;
  CalculateButton = Button(QStringLiteral("Рассчитать"), panel, "CalculateButton");
  ExportButton = Button(QStringLiteral("Экспорт…"), panel, "ExportButton");
  ReportButton = Button(QStringLiteral("Отчёт…"), panel, "ReportButton");
  ReportButton->setToolTip(QStringLiteral(
      "Отчёт PDF, книга Excel и таблица точек CSV в выбранную папку"));
  CloseButton = Button(QStringLiteral("Закрыть"), panel, "CloseButton");
  buttons->addWidget(CalculateButton);
  buttons->addWidget(ExportButton);
  buttons->addWidget(ReportButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  return buttons;
}

// Creates the controls without placing them; Arrange puts them into layouts and so has to run
// afterwards. The exceptions are the two result tabs, which are put together here.
void MapWindow::BuildResults() {
  ResultLabel = new QLabel(this);
  ResultLabel->setObjectName(QStringLiteral("ResultLabel"));
  ResultLabel->setWordWrap(true);
  // The default format guesses whether a text is markup, and a name containing something like
  // "<b>" could be shown as formatting. Plain text shows the characters as they are.
  ResultLabel->setTextFormat(Qt::PlainText);
  ResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Keeps room for two lines even when the text has one or none, so the tables below do not jump
  // as it changes. A line spacing of 16 gives 2 * 16 + 4 = 36 pixels.
  ResultLabel->setMinimumHeight(2 * ResultLabel->fontMetrics().lineSpacing() + 4);
  MaximaGrid = new TStringGrid(this);
  MaximaGrid->setObjectName(QStringLiteral("MaximaGrid"));
  MaximaGrid->setToolTip(QStringLiteral("Максимумы всех веществ и групп; Ctrl+C копирует таблицу"));
  MaximaGrid->setMinimumHeight(80);
  PointResultsGrid = new QTableWidget(this);
  PointResultsGrid->setObjectName(QStringLiteral("PointResultsGrid"));
  PointResultsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With sorting on, Qt re-sorts as soon as an item is set in the sorted column, so a row being
  // filled can move before its other cells are written. Code that fills this table row by row has
  // to switch sorting off meanwhile.
  PointResultsGrid->setSortingEnabled(true);
  PointResultsGrid->verticalHeader()->setVisible(false);
  PointResultsGrid->verticalHeader()->setDefaultSectionSize(20);
  PointResultsGrid->setToolTip(
      QStringLiteral("Щелчок по заголовку сортирует; Ctrl+C копирует выделенное"));
  PointResultsGrid->installEventFilter(new CopyFilter(PointResultsGrid));
  VerdictGrid = new TStringGrid(this);
  VerdictGrid->setObjectName(QStringLiteral("VerdictGrid"));
  VerdictGrid->setToolTip(QStringLiteral("Вывод по СЗЗ и жилой зоне; Ctrl+C копирует таблицу"));
  ResultTabs = new QTabWidget(this);
  ResultTabs->setObjectName(QStringLiteral("ResultTabs"));
  ResultTabs->addTab(MaximaGrid, QStringLiteral("Максимумы"));
  auto* atPoints = new QSplitter(Qt::Horizontal, ResultTabs);
  atPoints->setObjectName(QStringLiteral("PointsSplitter"));
  atPoints->addWidget(PointResultsGrid);
  atPoints->addWidget(VerdictGrid);
  atPoints->setStretchFactor(0, 3);
  atPoints->setStretchFactor(1, 2);
  atPoints->setChildrenCollapsible(false);
  ResultTabs->addTab(atPoints, QStringLiteral("Результаты в точках"));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  // Hidden explicitly, as is the abort button below; otherwise both would appear together with the
  // window. While hidden they take no room in the layout.
  ProgressBar->setVisible(false);
  AbortButton = Button(QStringLiteral("Прервать"), this, "AbortButton");
  AbortButton->setVisible(false);
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  StatusLabel->setTextFormat(Qt::PlainText);
  StatusLabel->setFrameShape(QFrame::StyledPanel);
}

// Puts the finished parts together, so MapView, the controls of BuildResults and the side panel
// must exist before the call. It also creates ShownBox and WithBackgroundBox through
// BuildShownRow, which is why ConnectHandlers can only come after it.
QLayout* MapWindow::Arrange(QScrollArea* side) {
  // The map above, the result and the maxima below it, their share of the height the user's.
  auto* results = new QWidget(this);
  auto* below = new QVBoxLayout(results);
  below->setContentsMargins(0, 0, 0, 0);
  below->addWidget(ResultLabel);
  below->addWidget(ResultTabs, 1);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->setObjectName(QStringLiteral("MapSplitter"));
  split->addWidget(MapView);
  split->addWidget(results);
  // The factors share out the height gained or lost on resizing, 3 parts to the map and 1 to the
  // results. With collapsing off, dragging the handle cannot hide either part.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 1);
  split->setChildrenCollapsible(false);
  auto* left = new QVBoxLayout;
  left->addLayout(BuildShownRow(this));
  left->addWidget(split, 1);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(ProgressBar, 1);
  progressRow->addWidget(AbortButton);
  left->addLayout(progressRow);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  // The side panel has no stretch against the left part's 1, so a wider window gives the added
  // width to the map.
  top->addWidget(side);
  // Passing the window as the parent installs this as its layout, and the widgets in the layouts
  // nested below become the window's children. A widget can have one layout, so this may run once
  // per window.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 4);
  outer->addLayout(top, 1);
  outer->addWidget(StatusLabel);
  return outer;
}

// Runs last in the construction, since it uses the controls of the side panel, BuildResults and
// Arrange as well as MapView. Slots of one signal run in the order they were connected, and some
// connections below rely on that.
void MapWindow::ConnectHandlers() {
  ConnectHandler(CalculateButton, &QPushButton::clicked, this, &MapWindow::CalculateClick);
  ConnectHandler(ExportButton, &QPushButton::clicked, this, &MapWindow::ExportClick);
  ConnectHandler(CloseButton, &QPushButton::clicked, this, &MapWindow::CloseClick);
  ConnectHandler(AbortButton, &QPushButton::clicked, this, &MapWindow::AbortClick);
  ConnectHandler(AddSourceButton, &QPushButton::clicked, this, &MapWindow::AddSourceClick);
  ConnectHandler(RemoveSourceButton, &QPushButton::clicked, this, &MapWindow::RemoveSourceClick);
  ConnectHandler(FromPassButton, &QPushButton::clicked, this, &MapWindow::FromPassClick);
  ConnectHandler(AddGroupButton, &QPushButton::clicked, this, &MapWindow::AddGroupClick);
  ConnectHandler(RemoveGroupButton, &QPushButton::clicked, this, &MapWindow::RemoveGroupClick);
  ConnectHandler(AddPointButton, &QPushButton::clicked, this, &MapWindow::AddPointClick);
  ConnectHandler(RemovePointButton, &QPushButton::clicked, this, &MapWindow::RemovePointClick);
  ConnectHandler(AddZoneButton, &QPushButton::clicked, this, &MapWindow::AddZoneClick);
  ConnectHandler(RemoveZoneButton, &QPushButton::clicked, this, &MapWindow::RemoveZoneClick);
  ConnectHandler(PointModeButton, &QPushButton::clicked, this, &MapWindow::PointModeClick);
  ConnectHandler(VertexModeButton, &QPushButton::clicked, this, &MapWindow::VertexModeClick);
  ConnectHandler(ReportButton, &QPushButton::clicked, this, &MapWindow::ReportClick);
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Disabled until a click mode begins, so that outside the modes Esc keeps its usual effect in
  // the window.
  escape_->setEnabled(false);
  ConnectHandler(escape_, &QShortcut::activated, this, &MapWindow::EndClickMode);
  // cellChanged is emitted for changes made by code as well as by the user, here and for the other
  // tables below. Filling a table runs these handlers for its cells, and a handler that writes to
  // its own table is called again, unless the table's signals are blocked.
  for (QTableWidget* grid : {PointsGrid, ZonesGrid})
    connect(grid, &QTableWidget::cellChanged, this, [this] {
      Guarded([&] {
        ShowTablePlaces();
        CheckCells();
      });
    });
  connect(MapView, &PlanView::Clicked, this,
          [this](double x, double y) { Guarded([&] { PlanClicked(x, y); }); });
  connect(SourcesGrid, &QTableWidget::cellChanged, this,
          [this](int row, int column) { Guarded([&] { CellChanged(row, column); }); });
  // Nothing on the plan or in the list of what is shown is redrawn for these two tables, so a
  // committed cell leads to the check alone.
  for (QTableWidget* grid : {EmissionsGrid, BackgroundGrid})
    connect(grid, &QTableWidget::cellChanged, this, [this] { Guarded([&] { CheckCells(); }); });
  connect(GroupsGrid, &QTableWidget::cellChanged, this, [this](int, int column) {
    Guarded([&] {
      // The list of what is shown names the table's groups until a map is calculated.
      if (column == GroupColumn::kName && !outcome_) ListShownAgain();
      CheckCells();
    });
  });
  // The index also changes when code clears or refills the list, so ShowField can be called with
  // nothing chosen, index -1.
  connect(ShownBox, &QComboBox::currentIndexChanged, this, [this] { Guarded([&] { ShowField(); }); });
  connect(WithBackgroundBox, &QCheckBox::toggled, this, [this] { Guarded([&] { ShowField(); }); });
  // A row of the maxima shows its field.
  connect(MaximaGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
    // Row 0 of the grid stands for no field, so row 3 selects item 2 of the list, and the list's
    // own signal then calls ShowField. The tests cover row -1, which comes when the grid has no
    // current cell, and the moments when the grid and the list differ in length. Before a
    // calculation the list does not hold an outcome's fields, hence the test of outcome_.
    if (outcome_ && row >= 1 && row - 1 < ShownBox->count()) ShownBox->setCurrentIndex(row - 1);
  });
  // The timer belongs to the window's thread, so PollRun may touch the controls. It is connected
  // here but not started.
  ConnectHandler(&poll_, &QTimer::timeout, this, &MapWindow::PollRun);
  connect(MapView, &PlanView::PointerAt, this,
          [this](double x, double y) { Guarded([&] { ShowPointer(x, y); }); });
  // Moving over the map puts the pointer's figures in the status line; on leaving, a notice takes
  // their place again. The file's notice goes before the plan's, and with both empty the line is
  // cleared.
  connect(MapView, &PlanView::PointerLeft, this,
          [this] { StatusLabel->setText(fileNotice_.isEmpty() ? planNotice_ : fileNotice_); });
  connect(MapView, &PlanView::SourceDragged, this, [this](int source, double x, double y) {
    Guarded([&] { SourceDragged(source, x, y); });
  });
  // Typing a direction chooses the single direction. textEdited is used because it ignores text
  // set by code, so filling the field does not change the choice. This is connected before
  // CheckCells on the same signal, so the check finds the button already chosen and looks at the
  // typed value. The speed below works alike.
  connect(DirectionEdit, &QLineEdit::textEdited, this,
          [this] { OneDirectionButton->setChecked(true); });
  connect(SpeedEdit, &QLineEdit::textEdited, this, [this] { OneSpeedButton->setChecked(true); });
  // Every field is checked as it is typed, and the cells again, since the gas is compared with
  // the air; a chosen direction or speed is checked, one not chosen is not.
  for (QLineEdit* edit : {TvEdit, AEdit, EtaEdit, FEdit, DirectionEdit, SpeedEdit, UStarEdit,
                          StepEdit, LevelsEdit, ScaleEdit, StarXEdit, StarYEdit})
    ConnectHandler(edit, &QLineEdit::textEdited, this, &MapWindow::CheckCells);
  // One button of each pair is enough: the two exclude each other, so choosing either toggles this
  // one. Choosing all directions sends toggled(false) from OneDirectionButton, and the check runs
  // again without the direction, clearing a complaint about it.
  for (QRadioButton* button : {OneDirectionButton, OneSpeedButton})
    ConnectHandler(button, &QRadioButton::toggled, this, &MapWindow::CheckCells);
  // The value is checked while it is typed, but the places are redrawn only at Enter or when the
  // field loses focus. On the way to "50" the plan is thus not drawn for a spacing of 5.
  ConnectHandler(SpacingEdit, &QLineEdit::textEdited, this, &MapWindow::CheckCells);
  ConnectHandler(SpacingEdit, &QLineEdit::editingFinished, this, &MapWindow::ShowTablePlaces);
  // Waits for the end of the edit, since rewriting the field between keystrokes would disturb the
  // typing. A finished 400 is taken as 400 - 360 = 40 degrees.
  ConnectHandler(DirectionEdit, &QLineEdit::editingFinished, this,
                 &MapWindow::ShowDirectionWithin360);
}

}  // namespace mirtal
