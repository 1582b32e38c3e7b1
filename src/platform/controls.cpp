/*
 * Builds the standard controls of the windows and converts text between UTF-8, paths and Qt
 * strings. The factories create a control under its parent, then give it an object name and a
 * place, mostly through one shared helper; the coloured ones go on to change single palette roles.
 * The pointers returned are not the caller's to delete while a parent is set, since Qt deletes
 * children with their parent.
 */
#include "platform/controls.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/edit.h"
#include "platform/string_grid.h"

namespace mirtal {

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  // Works on a copy of the current palette, so roles set by earlier calls survive; NewShape relies
  // on this to set two in turn.
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

QString Text(std::string_view utf8) {
  // The length is passed because a string_view need not end in a zero byte.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Utf8(const QString& text) { return text.toStdString(); }

QString PathText(const std::filesystem::path& path) {
#ifdef _WIN32
  // Windows paths are wide natively; going through string() could lose characters outside the
  // narrow code page.
  return QString::fromStdWString(path.wstring());
#else
  return QString::fromStdString(path.string());
#endif
}

namespace {

// Gives a new control its object name and its place in its parent.
template <class Control>
Control* Placed(Control* control, const QString& name, const QRect& place) {
  // Returning the control's own type lets NewTable keep a TStringGrid pointer without a cast.
  control->setObjectName(name);
  control->setGeometry(place);
  return control;
}

}  // namespace

QGroupBox* NewGroupBox(QWidget* parent, const QString& name, const QString& caption,
                       const QRect& place) {
  return Placed(new QGroupBox(caption, parent), name, place);
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption, QPoint at) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->move(at);
  // The size comes from the caption, so a later change of text needs another adjustSize.
  label->adjustSize();
  return label;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
  return Placed(new QLabel(caption, parent), name, place);
}

QLabel* NewWrappedLabel(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& place, Qt::Alignment alignment) {
  QLabel* label = NewLabel(parent, name, caption, place);
  label->setAlignment(alignment);
  label->setWordWrap(true);
  return label;
}

QLineEdit* NewEdit(QWidget* parent, const QString& name, const QString& text, const QRect& place) {
  return Placed(new TEdit(text, parent), name, place);
}

QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption,
                       const QRect& place) {
  return Placed(new QPushButton(caption, parent), name, place);
}

QFrame* NewShape(QWidget* parent, const QString& name, const QRect& place, const QColor& fill) {
  QFrame* shape = Placed(new QFrame(parent), name, place);
  shape->setFrameStyle(QFrame::Box | QFrame::Plain);
  shape->setLineWidth(1);
  // Window is the fill and WindowText the outline, which a Plain frame draws in the foreground
  // colour; the fill shows only with autoFillBackground on.
  SetColour(shape, QPalette::Window, fill);
  SetColour(shape, QPalette::WindowText, kBlack);
  shape->setAutoFillBackground(true);
  return shape;
}

Table NewTable(QWidget* window, const QRect& framePlace, const QRect& gridPlace,
               int defaultColWidth, int colCount, int rowCount) {
  QGroupBox* frame = NewGroupBox(window, QStringLiteral("GroupBox1"), QString(), framePlace);
  // The grid is a child of the frame, so its place counts from the frame's corner: a frame at (10,
  // 20) and a grid at (5, 15) put the grid at (15, 35) in the window.
  TStringGrid* grid = Placed(new TStringGrid(frame), QStringLiteral("StringGrid1"), gridPlace);
  SetColour(grid, QPalette::Base, kCream);
  grid->SetDefaultColWidth(defaultColWidth);
  grid->SetColCount(colCount);
  grid->SetRowCount(rowCount);
  return {frame, grid};
}

}  // namespace mirtal
