// Every text of every window against its control, measured with the fonts the windows
// use: a label's or a button's ink within its control and clear of its neighbours, a
// grid cell's, a list item's and an edit's text within the room the control gives it.
// A text that does not fit is named; it is allowed only where it did not fit the
// original platform's metrics either (the 8- and 10-point MS Sans Serif), and then a
// cut name shows whole as its cell's tooltip, a long figure reads from its first digit.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/main_menu.h"
#include "app/site_window.h"
#include "app/startup.h"
#include "core/cp1251.h"
#include "damage/damage_window.h"
#include "dispersion/concentration_window.h"
#include "emissions/emissions_window.h"
#include "hazard/hazard_window.h"
#include "isolines/isolines_window.h"
#include "platform/fonts.h"
#include "platform/string_grid.h"
#include "risk/risk_chart_window.h"
#include "risk/risk_window.h"
#include "summary/summary_window.h"
#include "support/window_test_support.h"

namespace {

using mirtal::test::ErrorRecorder;
using mirtal::test::ProgramFolder;

// The advance widths of MS Sans Serif at 96 dots per inch, Windows-1251 characters 32 to
// 255, as the metric twin in Wine's sserifer.fon has them: the 8-point face (13 pixels
// high) and the 10-point one, which is also the 13-pixel face. They give the original
// self-sizing captions' sizes to the pixel ("Версия1.2" 52, "Температура воздуха" 110,
// "Коэффициент рельефа местности" 174, a bold "Итого:" 49).
// clang-format off
constexpr std::array<unsigned char, 224> kSansSerif8 = {
     3,  3,  5,  7,  6,  8,  6,  2,  3,  3,  4,  6,  3,  3,  3,  5,
     6,  6,  6,  6,  6,  6,  6,  6,  6,  6,  3,  3,  6,  6,  6,  6,
    11,  7,  7,  7,  8,  7,  6,  8,  8,  3,  5,  7,  6,  9,  8,  8,
     7,  8,  8,  7,  7,  8,  7, 11,  7,  7,  7,  3,  5,  3,  6,  6,
     3,  6,  6,  6,  6,  6,  3,  6,  6,  2,  2,  6,  2,  8,  6,  6,
     6,  6,  3,  5,  3,  6,  6,  8,  5,  5,  5,  4,  2,  4,  7,  3,
     8,  6,  3,  5,  5,  6,  5,  5,  6, 11, 11,  6, 11, 13,  7,  7,
    13,  3,  3,  4,  4,  6,  5,  6,  3,  9,  9,  6,  9,  6,  6,  7,
     3,  8,  5,  5,  6,  6,  2,  6,  7,  9,  7,  6,  6,  3,  8,  3,
     4,  6,  3,  2,  5,  6,  6,  3,  6, 11,  6,  6,  2,  7,  5,  2,
     7,  7,  7,  6,  9,  7, 11,  7,  8,  8,  7,  8,  9,  8,  8,  8,
     7,  7,  7,  8, 11,  7,  8,  8,  9, 10,  8, 10,  7,  7,  9,  8,
     6,  6,  6,  5,  6,  6,  8,  6,  6,  6,  6,  6,  8,  6,  6,  6,
     6,  6,  5,  5,  8,  5,  6,  5,  8,  9,  7,  8,  6,  6,  8,  6};
constexpr std::array<unsigned char, 224> kSansSerif10 = {
     3,  3,  5,  7,  7, 12,  9,  3,  4,  4,  5,  7,  3,  4,  3,  4,
     7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  3,  3,  7,  7,  7,  7,
    14,  9,  9,  9, 10,  9,  8, 10, 10,  3,  7,  8,  7, 11, 10, 10,
     9, 10, 10,  9,  9, 10,  9, 13,  8,  9,  8,  4,  4,  4,  7,  7,
     4,  8,  8,  7,  8,  8,  3,  8,  7,  3,  3,  7,  3, 11,  7,  8,
     8,  8,  4,  7,  3,  7,  7,  9,  6,  7,  6,  5,  3,  5,  9,  5,
    11,  7,  3,  6,  5,  6,  9,  9,  7, 14, 10,  5, 16, 16, 11,  9,
    16,  3,  3,  5,  5,  5,  4,  5,  5,  7, 10,  5, 10,  7, 16,  7,
     3,  9,  8,  7,  7,  7,  3,  7,  9,  8, 10,  7,  7,  4,  8,  3,
     4,  7,  3,  3,  6,  7,  7,  3,  8, 14,  8,  7,  3,  9,  7,  3,
     9,  9,  9,  7,  9, 11, 13,  9, 10, 10,  8,  9, 11, 10, 10, 10,
     9,  9,  9,  9, 11,  8,  9,  9, 11, 11, 11, 11,  9, 10, 11, 10,
     8,  8,  8,  6,  8,  8,  9,  8,  8,  8,  7,  8,  9,  8,  8,  8,
     8,  7,  7,  8, 11,  6,  8,  8,  9,  9,  9,  9,  7,  8, 10,  7};
// clang-format on

// What the original windows gave a text, in its pixels: a sunken edit's 2-pixel edges
// and a pixel of margin each side; a grid cell's text starts 2 pixels in and is clipped
// at the cell's edge; a combo box's edges, drop-down button and margins; a list's edges
// and its items' margins; a button's bevel and focus frame; a frame's caption indent.
constexpr int kOriginalEditMargins = 6;
constexpr int kOriginalCellIndent = 2;
constexpr int kOriginalComboParts = 23;
constexpr int kOriginalListMargins = 6;
constexpr int kOriginalButtonMargins = 8;
constexpr int kOriginalCaptionIndent = 16;

// The original face a window's font stands in for: the 8-point dialog face, or the
// 10-point (13-pixel) one; none for the menu's large captions.
const std::array<unsigned char, 224>* OriginalFace(const QFont& font) {
  const auto same = [&font](const QFont& stand) {
    return font.family() == stand.family() && font.pixelSize() == stand.pixelSize();
  };
  if (same(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 8))) return &kSansSerif8;
  if (same(mirtal::VclPixelFont(QStringLiteral("MS Sans Serif"), 13))) return &kSansSerif10;
  return nullptr;
}

int OriginalLineHeight(const QFont& font) { return OriginalFace(font) == &kSansSerif10 ? 16 : 13; }

// The width of a text in the original face; a bold face, made by overstriking, is a
// pixel wider a character and a pixel more a string.
int OriginalWidth(const QString& text, const QFont& font) {
  const auto* face = OriginalFace(font);
  if (!face) return 0;
  const std::string bytes = mirtal::Utf8ToCp1251(text.toStdString());
  int width = font.bold() ? 1 : 0;
  for (const unsigned char c : bytes)
    width += (c < 32 ? 0 : (*face)[c - 32]) + (font.bold() ? 1 : 0);
  return width;
}

// How many lines the original wraps a text into at `width`, breaking at blanks; 0 when
// a word alone is wider.
int OriginalLines(const QString& text, const QFont& font, int width) {
  int lines = 1;
  QString line;
  for (const QString& word : text.split(u' ')) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    if (OriginalWidth(longer, font) <= width) {
      line = longer;
      continue;
    }
    if (OriginalWidth(word, font) > width) return 0;
    ++lines;
    line = word;
  }
  return lines;
}

// A text that does not fit its control.
struct Misfit {
  QString place;  // the control, as "Form6.GroupBox1.StringGrid1 cell 0,7"
  QString text;
  QString why;
  bool fitOriginal;  // it fitted the original's metrics
  bool shownWhole;   // a tooltip holds it whole, or an edit shows it from its start
  bool figure;       // an edit's figure
};

// The names that cannot fit even in a narrower face, each shown whole as its tooltip:
// the pollutant box beside its button and in its list, the risk window's 140-pixel
// column and the summary's 100-pixel ones.
const std::pair<const char*, const char*> kNamesThatMayNotFit[] = {
    {"Form7.ComboBox1", "абразивно-металлическая пыль"},
    {"Form7.ComboBox1 list", "абразивно-металлическая пыль"},
    {"Form8.GroupBox1.StringGrid1 cell 0,7", "абразивно-металлическая пыль"},
    {"Form11.GroupBox1.StringGrid1 cell 0,4", "пыль металлическая"},
    {"Form11.GroupBox1.StringGrid1 cell 0,7", "абразивно-металлическая пыль"},
};

QString Where(const QWidget* w) {
  QStringList path;
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (!p->objectName().isEmpty()) path.prepend(p->objectName());
    if (p->isWindow()) break;
  }
  return path.join(u'.');
}

// The pixels that a text reaches when drawn with `flags` into `rect` of a control of
// `size`, unclipped, on a canvas with a margin around the control; in the control's
// coordinates.
constexpr int kCanvasMargin = 64;
QImage Ink(const QFont& font, const QRect& rect, int flags, const QString& text, QSize size) {
  QImage canvas(size + QSize(2 * kCanvasMargin, 2 * kCanvasMargin), QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(rect.translated(kCanvasMargin, kCanvasMargin), flags | Qt::TextDontClip, text);
  return canvas;
}

// Where the ink of `canvas` leaves `allowed` or enters one of `obstacles`, or nothing.
QString InkOutside(const QImage& canvas, const QRect& allowed,
                   const std::vector<std::pair<QString, QRect>>& obstacles) {
  QRect spill;
  QString under;
  for (int y = 0; y < canvas.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
    for (int x = 0; x < canvas.width(); ++x) {
      // Faint antialiasing at a glyph's edge is not ink anyone reads.
      if (qAlpha(row[x]) < 96) continue;
      const QPoint at(x - kCanvasMargin, y - kCanvasMargin);
      if (!allowed.contains(at)) spill |= QRect(at, QSize(1, 1));
      for (const auto& [name, place] : obstacles)
        if (place.contains(at)) under = name;
    }
  }
  if (!under.isEmpty()) return QStringLiteral("runs under %1").arg(under);
  if (!spill.isNull())
    return QStringLiteral("ink reaches %1,%2-%3,%4 outside %5,%6-%7,%8")
        .arg(spill.left())
        .arg(spill.top())
        .arg(spill.right())
        .arg(spill.bottom())
        .arg(allowed.left())
        .arg(allowed.top())
        .arg(allowed.right())
        .arg(allowed.bottom());
  return {};
}

// What a child may draw on in its parent: a frame's inside, or the whole window.
QRect Inside(const QWidget* parent) {
  if (qobject_cast<const QGroupBox*>(parent)) return parent->rect().adjusted(2, 2, -2, -2);
  if (const auto* frame = qobject_cast<const QFrame*>(parent)) return frame->contentsRect();
  return parent->rect();
}

class FitCheck {
 public:
  // Checks every shown control of `window`; `step` names the moment in the pass.
  void Window(QWidget* window, const QString& step) {
    QApplication::processEvents();
    step_ = step;
    for (QLabel* label : window->findChildren<QLabel*>()) Label(label);
    for (QPushButton* button : window->findChildren<QPushButton*>()) Button(button);
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) Frame(box);
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) Edit(edit);
    for (QComboBox* combo : window->findChildren<QComboBox*>()) List(combo);
    for (mirtal::TStringGrid* grid : window->findChildren<mirtal::TStringGrid*>()) Grid(grid);
    for (QPlainTextEdit* memo : window->findChildren<QPlainTextEdit*>()) Memo(memo);
  }

  const std::vector<Misfit>& Misfits() const { return misfits_; }

 private:
  void Add(const QString& place, const QString& text, const QString& why, bool fitOriginal,
           bool shownWhole, bool figure = false) {
    for (const Misfit& m : misfits_)
      if (m.place == place && m.text == text) return;
    misfits_.push_back(
        {place, text, QStringLiteral("%1 (%2)").arg(why, step_), fitOriginal, shownWhole, figure});
  }
  void Add(const QWidget* w, const QString& text, const QString& why, bool fitOriginal,
           bool shownWhole) {
    Add(Where(w), text, why, fitOriginal, shownWhole);
  }

  static bool Shown(const QWidget* w) { return w->isVisibleTo(w->window()); }

  // The shown siblings that a label's text must keep clear of; a picture or a shape
  // that lies under the whole label is its background.
  static std::vector<std::pair<QString, QRect>> Neighbours(const QWidget* w) {
    std::vector<std::pair<QString, QRect>> near;
    for (QObject* o : w->parentWidget()->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == w || !Shown(sibling) || sibling->isWindow()) continue;
      if (sibling->geometry().contains(w->geometry())) continue;
      near.emplace_back(sibling->objectName(), sibling->geometry().translated(-w->pos()));
    }
    return near;
  }

  void Label(QLabel* label) {
    const QString text = label->text();
    if (!Shown(label) || text.isEmpty() || !label->pixmap().isNull()) return;
    const QRect cr = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect allowed = cr & Inside(label->parentWidget()).translated(-label->pos());
    const QString why =
        InkOutside(Ink(label->font(), cr, flags, text, label->size()), allowed, Neighbours(label));
    if (why.isEmpty()) return;
    // The original's room: a fixed label's own size, a self-sizing one's the way to
    // its neighbour or its frame's edge.
    bool fitOriginal = false;
    if (label->wordWrap()) {
      const int lines = OriginalLines(text, label->font(), cr.width());
      fitOriginal = lines > 0 && lines * OriginalLineHeight(label->font()) <= cr.height();
    } else {
      int room = label->size() == label->sizeHint()
                     ? Inside(label->parentWidget()).right() + 1 - label->x()
                     : cr.width();
      for (const auto& [name, place] : Neighbours(label))
        if (place.left() > 0 && place.top() < cr.bottom() && place.bottom() > cr.top())
          room = std::min(room, place.left());
      fitOriginal = OriginalWidth(text, label->font()) <= room;
    }
    Add(label, text, why, fitOriginal, false);
  }

  void Button(QPushButton* button) {
    if (!Shown(button) || button->text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.features =
        button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString why =
        InkOutside(Ink(button->font(), contents, Qt::AlignCenter, button->text(), button->size()),
                   contents, {});
    if (why.isEmpty()) return;
    Add(button, button->text(), why,
        OriginalWidth(button->text(), button->font()) <= button->width() - kOriginalButtonMargins,
        false);
  }

  // A frame's caption within the frame.
  void Frame(QGroupBox* box) {
    if (!Shown(box) || box->title().isEmpty()) return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.lineWidth = 1;
    const QRect label =
        box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const QString why = InkOutside(
        Ink(box->font(), label, Qt::AlignLeft | Qt::AlignVCenter, box->title(), box->size()),
        box->rect(), {});
    if (why.isEmpty()) return;
    Add(box, box->title(), why,
        OriginalWidth(box->title(), box->font()) <= box->width() - kOriginalCaptionIndent, false);
  }

  // The room is that of the edit's own painting: its contents less its margins, and 2
  // pixels each side; the text must leave room for the cursor after it.
  void Edit(QLineEdit* edit) {
    if (!Shown(edit) || edit->text().isEmpty()) return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    const int room = contents.width() - 2 * 2;
    const QFontMetrics metrics = edit->fontMetrics();
    const int need = metrics.horizontalAdvance(edit->text()) + 1 +
                     std::max(0, -metrics.minLeftBearing()) +
                     std::max(0, -metrics.minRightBearing());
    if (need <= room) return;
    const auto* combo = qobject_cast<const QComboBox*>(edit->parentWidget());
    const int originalRoom =
        combo ? combo->width() - kOriginalComboParts : edit->width() - kOriginalEditMargins;
    Add(Where(combo ? static_cast<const QWidget*>(combo) : edit), edit->text(),
        QStringLiteral("needs %1 px of %2").arg(need).arg(room),
        OriginalWidth(edit->text(), edit->font()) <= originalRoom,
        edit->cursorPosition() == 0 && (!combo || combo->toolTip() == edit->text()), !combo);
  }

  // A cell's text is laid out within the cell, as much of it as the view shows, less
  // the item view's margin each side.
  static int CellRoom(const QAbstractItemView* view, const QModelIndex& index) {
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect shown = view->visualRect(index) & view->viewport()->rect();
    return shown.width() - 2 * margin;
  }

  void List(QComboBox* combo) {
    if (!Shown(combo)) return;
    combo->showPopup();
    QApplication::processEvents();
    const QAbstractItemView* list = combo->view();
    for (int row = 0; row < combo->count(); ++row) {
      const QModelIndex index = list->model()->index(row, 0);
      const int need = list->fontMetrics().horizontalAdvance(combo->itemText(row));
      const int room = CellRoom(list, index);
      if (need <= room) continue;
      Add(Where(combo) + QStringLiteral(" list"), combo->itemText(row),
          QStringLiteral("needs %1 px of %2").arg(need).arg(room),
          OriginalWidth(combo->itemText(row), combo->font()) <=
              combo->width() - kOriginalListMargins,
          combo->itemData(row, Qt::ToolTipRole).toString() == combo->itemText(row));
    }
    combo->hidePopup();
  }

  void Grid(mirtal::TStringGrid* grid) {
    if (!Shown(grid)) return;
    for (int row = 0; row < grid->RowCount(); ++row) {
      for (int col = 0; col < grid->ColCount(); ++col) {
        const QString text = grid->Cell(col, row);
        if (text.trimmed().isEmpty()) continue;
        const QModelIndex index = grid->model()->index(row, col);
        const QRect cell = grid->visualRect(index);
        const int need = grid->fontMetrics().horizontalAdvance(text);
        // The grid draws a cell's text 2 pixels in and cuts it at the cell's edge.
        const int room = cell.width() - mirtal::TStringGrid::kTextIndent;
        const bool inView = grid->viewport()->rect().contains(cell);
        if (need <= room && inView) continue;
        Add(QStringLiteral("%1 cell %2,%3").arg(Where(grid)).arg(col).arg(row), text,
            inView ? QStringLiteral("needs %1 px of %2").arg(need).arg(room)
                   : QStringLiteral("lies outside the grid's view"),
            inView &&
                OriginalWidth(text, grid->font()) <= grid->ColWidth(col) - kOriginalCellIndent,
            grid->item(row, col)->toolTip() == text.trimmed());
      }
    }
  }

  // Each line of the list on one line of the box, within its width.
  void Memo(QPlainTextEdit* memo) {
    if (!Shown(memo)) return;
    const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
      const int need = memo->fontMetrics().horizontalAdvance(block.text());
      if (need <= room && block.layout()->lineCount() <= 1) continue;
      Add(memo, block.text(), QStringLiteral("needs %1 px of %2").arg(need).arg(room),
          OriginalWidth(block.text(), memo->font()) <= memo->width() - kOriginalEditMargins, false);
    }
  }

  QString step_;
  std::vector<Misfit> misfits_;
};

}  // namespace

class FitTest : public QObject {
  Q_OBJECT

 private slots:
  void everyTextFitsItsControl();
};

// The typical pass on the shipped data, every window checked at each of its states.
void FitTest::everyTextFitsItsControl() {
  ProgramFolder folder;
  ErrorRecorder errors;
  QDir::setCurrent(QString::fromStdString(folder.Path().string()));
  CreateWindows();
  FitCheck check;
  const auto shown = [&check](mirtal::TForm* form, const QString& step, auto drive) {
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    drive();
    check.Window(form, step);
    form->close();
  };
  const auto none = [] {};
  shown(Form1, QStringLiteral("main menu"), none);
  shown(AboutBox, QStringLiteral("about"), none);
  shown(Form2, QStringLiteral("site"), none);
  shown(Form3, QStringLiteral("emissions"), [&] {
    for (int source = 1; source <= 18; ++source) {
      if (source > 1) Form3->Button3->click();
      check.Window(Form3, QStringLiteral("source %1").arg(source));
      Form3->Button1->click();
      check.Window(Form3, QStringLiteral("source %1 calculated").arg(source));
    }
  });
  shown(Form6, QStringLiteral("hazard"), [&] {
    check.Window(Form6, QStringLiteral("hazard shown"));
    Form6->Button2->click();
  });
  shown(Form7, QStringLiteral("concentration"), [&] {
    for (int p = 1; p <= 8; ++p) {
      Form7->ComboBox1->setCurrentIndex(p - 1);
      Form7->Button1->click();
      Form7->Button3->click();
      check.Window(Form7, QStringLiteral("pollutant %1").arg(p));
    }
  });
  shown(Form9, QStringLiteral("isolines"), none);
  shown(Form8, QStringLiteral("risk"), [&] {
    check.Window(Form8, QStringLiteral("risk shown"));
    Form8->Button1->click();
    Form10->SetRiskValues(Form8->RiskValues);
  });
  shown(Form10, QStringLiteral("risk diagram"), none);
  shown(Form5, QStringLiteral("damage"), [&] { Form5->Button2->click(); });
  shown(Form11, QStringLiteral("summary"), none);
  DestroyWindows();
  QDir::setCurrent(QDir::tempPath());
  QCOMPARE(errors.Messages(), QStringList());

  QStringList named;
  QStringList wrong;
  for (const Misfit& m : check.Misfits()) {
    const QString line = QStringLiteral("%1 \"%2\": %3").arg(m.place, m.text, m.why);
    named << line;
    const bool allowed =
        m.figure ||
        std::any_of(
            std::begin(kNamesThatMayNotFit), std::end(kNamesThatMayNotFit), [&m](const auto& n) {
              return m.place == QString::fromUtf8(n.first) && m.text == QString::fromUtf8(n.second);
            });
    if (m.fitOriginal) wrong << QStringLiteral("fitted the original: ") + line;
    else if (!allowed) wrong << QStringLiteral("does not fit: ") + line;
    else if (!m.shownWhole) wrong << QStringLiteral("not shown whole: ") + line;
  }
  if (!named.isEmpty())
    qInfo("%s", qPrintable(QStringLiteral("Do not fit:\n") + named.join(u'\n')));
  QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

QTEST_MAIN(FitTest)
#include "fit_test.moc"
