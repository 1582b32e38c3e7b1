#pragma once

#include <QMap>
#include <QPair>
#include <QTableWidget>

class QAction;

namespace mirtal {

// A text grid with the first row and the first column fixed (shaded), cells that
// cannot be edited, and cell access by column and row. A cell's text starts
// kTextIndent pixels in and is cut at the cell's edge, as in the original grid; its
// full text is its tooltip, for the names that a narrow column cuts short. Ctrl+C and
// the context menu copy the whole grid as tab-separated text.
class TStringGrid : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kTextIndent = 2;

  explicit TStringGrid(QWidget* parent = nullptr);

  int ColCount() const { return columnCount(); }
  int RowCount() const { return rowCount(); }
  void SetColCount(int count);
  void SetRowCount(int count);
  void SetDefaultColWidth(int width);
  void SetColWidth(int col, int width);
  int ColWidth(int col) const { return columnWidth(col); }

  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);

  // Every cell of the grid as shown, a tab between cells and a line break after
  // each row, so that it pastes cell by cell into a spreadsheet.
  QString TableText() const;
  // Puts TableText() on the clipboard.
  void CopyTable() const;
  // The context menu's "Копировать таблицу".
  QAction* CopyAction() const { return copyAction_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void StyleCell(int col, int row);
  void TakeOutsideCells();
  void StartAtFirstFreeCell();

  QMap<QPair<int, int>, QString> outside_;
  QAction* copyAction_ = nullptr;

  int defaultColWidth_ = 64;
  static constexpr int kRowHeight = 24;
};

}  // namespace mirtal
