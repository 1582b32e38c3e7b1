#include "platform/string_grid.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace mirtal {
namespace {

// Draws a cell as the original grid did: its text 2 pixels in from the left edge and
// cut at the right one, never shortened with an ellipsis. The item view's own margins,
// 3 pixels or more each side, cut names that fit the original's cells.
class CellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    // The background, the selection and the focus frame as the style draws them.
    const QWidget* view = cell.widget;
    view->style()->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    QPalette::ColorGroup group =
        cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
      group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setFont(cell.font);
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(cell.rect.adjusted(TStringGrid::kTextIndent, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
  }
};

}  // namespace

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setItemDelegate(new CellDelegate(this));
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setMinimumSectionSize(1);

  copyAction_ = new QAction(QStringLiteral("Копировать таблицу"), this);
  copyAction_->setObjectName(QStringLiteral("CopyTableAction"));
  copyAction_->setShortcut(QKeySequence::Copy);
  copyAction_->setShortcutContext(Qt::WidgetShortcut);
  copyAction_->setShortcutVisibleInContextMenu(true);
  connect(copyAction_, &QAction::triggered, this, [this] { CopyTable(); });
  addAction(copyAction_);
  setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TStringGrid::SetColCount(int count) {
  const int old = columnCount();
  setColumnCount(count);
  for (int c = old; c < count; ++c) {
    setColumnWidth(c, defaultColWidth_);
    for (int r = 0; r < rowCount(); ++r) StyleCell(c, r);
  }
  TakeOutsideCells();
  StartAtFirstFreeCell();
}

// As in the original grid, the current cell starts at the first cell below and right
// of the fixed row and column, not on a heading.
void TStringGrid::StartAtFirstFreeCell() {
  if (rowCount() > 1 && columnCount() > 1 && (currentRow() < 1 || currentColumn() < 1))
    setCurrentCell(1, 1, QItemSelectionModel::NoUpdate);
}

void TStringGrid::SetRowCount(int count) {
  const int old = rowCount();
  setRowCount(count);
  for (int r = old; r < count; ++r) {
    setRowHeight(r, kRowHeight);
    for (int c = 0; c < columnCount(); ++c) StyleCell(c, r);
  }
  TakeOutsideCells();
  StartAtFirstFreeCell();
}

void TStringGrid::SetDefaultColWidth(int width) {
  defaultColWidth_ = width;
  for (int c = 0; c < columnCount(); ++c) setColumnWidth(c, width);
}

void TStringGrid::SetColWidth(int col, int width) { setColumnWidth(col, width); }

QString TStringGrid::Cell(int col, int row) const {
  if (col >= columnCount() || row >= rowCount()) return outside_.value({col, row});
  const QTableWidgetItem* it = item(row, col);
  return it ? it->text() : QString();
}

// A cell beyond the grid's current size keeps its text until the grid grows to it.
void TStringGrid::SetCell(int col, int row, const QString& text) {
  if (col < 0 || row < 0) return;
  if (col >= columnCount() || row >= rowCount()) {
    outside_.insert({col, row}, text);
    return;
  }
  if (!item(row, col)) StyleCell(col, row);
  item(row, col)->setText(text);
  item(row, col)->setToolTip(text.trimmed().isEmpty() ? QString() : text.trimmed());
}

QString TStringGrid::TableText() const {
  QString text;
  for (int r = 0; r < rowCount(); ++r) {
    for (int c = 0; c < columnCount(); ++c) {
      if (c > 0) text += u'\t';
      QString cell = Cell(c, r);
      // A tab or a line break inside a cell would split it in the spreadsheet.
      cell.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
      text += cell;
    }
    text += u'\n';
  }
  return text;
}

void TStringGrid::CopyTable() const { QGuiApplication::clipboard()->setText(TableText()); }

// The item view's own Ctrl+C copies one cell; this grid copies all of them.
void TStringGrid::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyTable();
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void TStringGrid::TakeOutsideCells() {
  for (auto it = outside_.begin(); it != outside_.end();) {
    if (it.key().first < columnCount() && it.key().second < rowCount()) {
      const auto [col, row] = it.key();
      const QString text = it.value();
      it = outside_.erase(it);
      SetCell(col, row, text);
    } else {
      ++it;
    }
  }
}

void TStringGrid::StyleCell(int col, int row) {
  auto* it = item(row, col);
  if (!it) {
    it = new QTableWidgetItem;
    setItem(row, col, it);
  }
  // Fixed cells are headings: never selected, never the current cell.
  const bool fixed = row == 0 || col == 0;
  it->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  if (fixed) {
    it->setBackground(palette().button());
    it->setForeground(palette().buttonText());
  }
}

}  // namespace mirtal
