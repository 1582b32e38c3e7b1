#include "dispersion/concentration_window.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <string>

#include "dispersion/concentration_figures.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "store/numbers.h"

mirtal::OnDemand<TForm7> Form7;

namespace {

const QColor kCream(255, 251, 240);
const QColor kDarkRed(128, 0, 0);

QPushButton* BoldButton(const QString& caption, QWidget* parent, const char* name, int left,
                        int top) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, 100, 25);
  button->setFont(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 8, true));
  button->setEnabled(false);
  return button;
}

QLineEdit* CreamEdit(const QString& text, QWidget* parent, const char* name, int left, int top) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, 50, 21);
  mirtal::SetColour(edit, QPalette::Base, kCream);
  return edit;
}

// A caption sized to its text as designed, widened when the stand-in font needs more.
QLabel* CaptionLabel(const QString& caption, QWidget* parent, const char* name, int left, int top,
                     int width) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(left, top, std::max(width, label->sizeHint().width()), 13);
  return label;
}

std::string Utf8(const QString& text) { return text.toStdString(); }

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
  painter.setBrush(QColor(255, 0, 0));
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

  Shape1 = new QFrame(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Shape1->setGeometry(8, 168, 369, 225);
  Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Shape1->setLineWidth(1);
  mirtal::SetColour(Shape1, QPalette::Window, kCream);
  mirtal::SetColour(Shape1, QPalette::WindowText, Qt::black);
  Shape1->setAutoFillBackground(true);

  Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setGeometry(8, 120, 369, 41);
  Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label3->setWordWrap(true);
  Label3->setTextFormat(Qt::PlainText);
  mirtal::SetColour(Label3, QPalette::WindowText, kDarkRed);

  PaintBox1 = new TProfilePaintBox(this);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setGeometry(8, 168, 369, 225);

  GroupBox1 = new QGroupBox(QStringLiteral("Дополнительные данные "), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 8, 289, 73);

  Label1 = CaptionLabel(QStringLiteral("Температура воздуха"), GroupBox1, "Label1", 104, 16, 110);
  Label2 = CaptionLabel(QStringLiteral("Коэффициент рельефа местности"), GroupBox1, "Label2", 48,
                        40, 174);

  Edit1 = CreamEdit(QStringLiteral("20"), GroupBox1, "Edit1", 232, 16);
  Edit2 = CreamEdit(QStringLiteral("1"), GroupBox1, "Edit2", 232, 40);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(8, 88, 145, 21);
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->addItems({QStringLiteral("пыль гипсовая"), QStringLiteral("оксид углерода"),
                       QStringLiteral("оксид азота"), QStringLiteral("пыль металлическая"),
                       QStringLiteral("пыль древесная"), QStringLiteral("пыль цемента"),
                       QStringLiteral("абразивно-металлическая пыль"),
                       QStringLiteral("углеводороды")});
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(QStringLiteral("Выберите ЗВ"));
  mirtal::SetColour(ComboBox1, QPalette::Base, kCream);

  Button1 = BoldButton(QStringLiteral("Расчет"), this, "Button1", 8, 400);
  Button2 = BoldButton(QStringLiteral("Выход"), this, "Button2", 272, 400);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setGeometry(384, 8, 249, 409);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setTabChangesFocus(true);
  mirtal::SetColour(Memo1, QPalette::Base, kCream);

  Button3 = BoldButton(QStringLiteral("Сохранить"), this, "Button3", 144, 400);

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
  Label3->setText(QString::fromStdString(figures.sentence));
  SavedConcentration = figures.savedConcentration;
  QStringList lines;
  for (const std::string& line : figures.lines) lines << QString::fromStdString(line);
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
