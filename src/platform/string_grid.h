#pragma once

#include <QMap>
#include <QPair>
#include <QTableWidget>

namespace mirtal {

// A text grid with the first row and the first column fixed (shaded), cells that
// cannot be edited, and cell access by column and row. A cell's full text is its
// tooltip, for the names that a narrow column cuts short.
class TStringGrid : public QTableWidget {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  int ColCount() const { return columnCount(); }
  int RowCount() const { return rowCount(); }
  void SetColCount(int count);
  void SetRowCount(int count);
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  void SetColWidth(int col, int width);
  int ColWidth(int col) const { return columnWidth(col); }

  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);

 private:
  void StyleCell(int col, int row);
  void TakeOutsideCells();
  void StartAtFirstFreeCell();

  QMap<QPair<int, int>, QString> outside_;

  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
};

}  // namespace mirtal
