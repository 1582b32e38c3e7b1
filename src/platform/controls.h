#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mirtal {

class TStringGrid;

// The colours of the original windows, by their names there.
inline constexpr QColor kBlack{0, 0, 0};
inline constexpr QColor kWhite{255, 255, 255};
inline constexpr QColor kMaroon{128, 0, 0};
inline constexpr QColor kNavy{0, 0, 128};
inline constexpr QColor kGreen{0, 128, 0};
inline constexpr QColor kRed{255, 0, 0};
inline constexpr QColor kLime{0, 255, 0};
inline constexpr QColor kBlue{0, 0, 255};
inline constexpr QColor kYellow{255, 255, 0};
inline constexpr QColor kFuchsia{255, 0, 255};
inline constexpr QColor kAqua{0, 255, 255};
inline constexpr QColor kCream{255, 251, 240};

// Gives one colour role of a control its colour, the others unchanged.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

// The calculations' UTF-8 texts to and from the controls.
QString Text(std::string_view utf8);
std::string Utf8(const QString& text);
// A file's path as Qt takes it.
QString PathText(const std::filesystem::path& path);

// The controls of the windows, each with the object name the program knows it by,
// at its place and size in its parent as designed.
QGroupBox* NewGroupBox(QWidget* parent, const QString& name, const QString& caption,
                       const QRect& place);
// A label sized to its caption, placed by its top left corner.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption, QPoint at);
// A label of fixed size on one line.
QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
// A label of fixed size whose caption wraps onto further lines.
QLabel* NewWrappedLabel(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& place, Qt::Alignment alignment);
// A one-line edit that shows every text the program gives it from its first character.
QLineEdit* NewEdit(QWidget* parent, const QString& name, const QString& text, const QRect& place);
QPushButton* NewButton(QWidget* parent, const QString& name, const QString& caption,
                       const QRect& place);
// A rectangle filled with a colour inside a one-pixel black outline.
QFrame* NewShape(QWidget* parent, const QString& name, const QRect& place, const QColor& fill);

// The table of the hazard, risk and summary windows: a text grid on cream inside a
// frame without caption, named GroupBox1 and StringGrid1.
struct Table {
  QGroupBox* frame;
  TStringGrid* grid;
};
Table NewTable(QWidget* window, const QRect& framePlace, const QRect& gridPlace,
               int defaultColWidth, int colCount, int rowCount);

}  // namespace mirtal
