#include "dispersion/concentration_window.h"

#include <QPainter>
#include <QStringList>

#include <string>

#include "core/numbers.h"
#include "dispersion/concentration_figures.h"
#include "platform/controls.h"
#include "platform/edit.h"
#include "platform/errors.h"
#include "platform/fonts.h"

mirtal::OnDemand<TForm7> Form7;

namespace {

using mirtal::Utf8;

// The three buttons: bold, in one row, disabled until the window enables them.
QPushButton* BoldButton(const QString& caption, QWidget* parent, const QString& name, int left) {
  QPushButton* button = mirtal::NewButton(parent, name, caption, {left, 400, 100, 25});
  button->setFont(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 8, true));
  button->setEnabled(false);
  return button;
}

QLineEdit* CreamEdit(const QString& text, QWidget* parent, const QString& name, int top) {
  QLineEdit* edit = mirtal::NewEdit(parent, name, text, {232, top, 50, 21});
  mirtal::SetColour(edit, QPalette::Base, mirtal::kCream);
  return edit;
}

// A caption at the size its text had as designed.
QLabel* CaptionLabel(const QString& caption, QWidget* parent, const QString& name, int left,
                     int top, int width) {
  return mirtal::NewLabel(parent, name, caption, QRect(left, top, width, 13));
}

}  // namespace

TProfilePaintBox::TProfilePaintBox(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void TProfilePaintBox::SetDots(std::vector<mirtal::DotBox> dots) {
  dots_ = std::move(dots);
  update();
}

void TProfilePaintBox::Clear() {
  dots_.clear();
  repaint();
}

void TProfilePaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(mirtal::kRed);
  // A box from (x1, y1) to (x2, y2) covers x1..x2-1 and y1..y2-1, its outline included.
  for (const mirtal::DotBox& dot : dots_) {
    painter.drawEllipse(QRect(dot.x1, dot.y1, dot.x2 - dot.x1 - 1, dot.y2 - dot.y1 - 1));
  }
}

TForm7::TForm7(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form7"));
  setWindowTitle(QStringLiteral("Приземная концентрация"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(645, 457);
  move(89, 77);

  Shape1 = mirtal::NewShape(this, QStringLiteral("Shape1"), {8, 168, 369, 225}, mirtal::kCream);

  Label3 = mirtal::NewWrappedLabel(this, QStringLiteral("Label3"), QString(), {8, 120, 369, 41},
                                   Qt::AlignHCenter | Qt::AlignTop);
  Label3->setTextFormat(Qt::PlainText);
  mirtal::SetColour(Label3, QPalette::WindowText, mirtal::kMaroon);

  PaintBox1 = new TProfilePaintBox(this);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setGeometry(8, 168, 369, 225);

  GroupBox1 = mirtal::NewGroupBox(this, QStringLiteral("GroupBox1"),
                                  QStringLiteral("Дополнительные данные "), {8, 8, 289, 73});

  Label1 = CaptionLabel(QStringLiteral("Температура воздуха"), GroupBox1, QStringLiteral("Label1"),
                        104, 16, 110);
  Label2 = CaptionLabel(QStringLiteral("Коэффициент рельефа местности"), GroupBox1,
                        QStringLiteral("Label2"), 48, 40, 174);

  Edit1 = CreamEdit(QStringLiteral("20"), GroupBox1, QStringLiteral("Edit1"), 16);
  Edit2 = CreamEdit(QStringLiteral("1"), GroupBox1, QStringLiteral("Edit2"), 40);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(8, 88, 145, 21);
  ComboBox1->setEditable(true);
  // The chosen name reads from its first letter, as the edits' texts do.
  ComboBox1->setLineEdit(new mirtal::TEdit(ComboBox1));
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->addItems({QStringLiteral("пыль гипсовая"), QStringLiteral("оксид углерода"),
                       QStringLiteral("оксид азота"), QStringLiteral("пыль металлическая"),
                       QStringLiteral("пыль древесная"), QStringLiteral("пыль цемента"),
                       QStringLiteral("абразивно-металлическая пыль"),
                       QStringLiteral("углеводороды")});
  // A name longer than the box or its list shows whole as its tooltip.
  for (int k = 0; k < ComboBox1->count(); ++k)
    ComboBox1->setItemData(k, ComboBox1->itemText(k), Qt::ToolTipRole);
  connect(ComboBox1, &QComboBox::editTextChanged, ComboBox1, &QWidget::setToolTip);
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(QStringLiteral("Выберите ЗВ"));
  mirtal::SetColour(ComboBox1, QPalette::Base, mirtal::kCream);

  Button1 = BoldButton(QStringLiteral("Расчет"), this, QStringLiteral("Button1"), 8);
  Button2 = BoldButton(QStringLiteral("Выход"), this, QStringLiteral("Button2"), 272);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(384, 8, 249, 409);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setTabChangesFocus(true);
  mirtal::SetColour(Memo1, QPalette::Base, mirtal::kCream);

  Button3 = BoldButton(QStringLiteral("Сохранить"), this, QStringLiteral("Button3"), 144);

  setTabOrder(Edit1, Edit2);
  setTabOrder(Edit2, ComboBox1);
  setTabOrder(ComboBox1, Button1);
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, Memo1);
  setTabOrder(Memo1, Button3);

  // The edit text changes both when an item is picked and when the user types.
  mirtal::ConnectHandler(ComboBox1, &QComboBox::editTextChanged, this, &TForm7::ComboBox1Change);
  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm7::Button2Click);
  mirtal::ConnectHandler(Button3, &QPushButton::clicked, this, &TForm7::Button3Click);
}

int TForm7::PollutantNumber() const {
  return ComboBox1->findText(ComboBox1->currentText(),
                             Qt::MatchFixedString | Qt::MatchCaseSensitive) +
         1;
}

void TForm7::FormShow() {
  Button2->setEnabled(false);
  Button3->setEnabled(false);
  savable_.reset();
}

void TForm7::ComboBox1Change() {
  Button1->setEnabled(true);
  // A result is saved only under the pollutant it was calculated for.
  Button3->setEnabled(false);
  savable_.reset();
}

void TForm7::Button1Click() {
  Button2->setEnabled(true);
  Button3->setEnabled(false);
  savable_.reset();
  Memo1->clear();
  PaintBox1->Clear();
  store_.emplace(mirtal::ResultsStorePath());

  const int pollutant = PollutantNumber();
  mirtal::ConcentrationFigures figures = mirtal::CalculateConcentration(
      *store_, pollutant, Utf8(ComboBox1->currentText()), Utf8(Edit1->text()), Utf8(Edit2->text()),
      mirtal::DecimalSeparator());

  PaintBox1->SetDots(std::move(figures.dots));
  Label3->setText(mirtal::Text(figures.sentence));
  SavedConcentration = figures.savedConcentration;
  QStringList lines;
  for (const std::string& line : figures.lines) lines << mirtal::Text(line);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));

  savable_ = pollutant;
  Button3->setEnabled(true);
}

void TForm7::Button3Click() {
  if (!savable_ || !store_) return;
  mirtal::SaveConcentration(*store_, *savable_, SavedConcentration, mirtal::DecimalSeparator());
}

void TForm7::Button2Click() {
  if (store_) store_->Release();
  store_.reset();
  savable_.reset();
  close();
}
