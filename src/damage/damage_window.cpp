#include "damage/damage_window.h"

#include "core/numbers.h"
#include "damage/dump_damage.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/fonts.h"

mirtal::OnDemand<TForm5> Form5;

namespace {

// Every box of the window has the same size.
QLineEdit* Box(QWidget* parent, const QString& name, const QString& text, int left, int top) {
  return mirtal::NewEdit(parent, name, text, {left, top, 60, 21});
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left,
                    int top) {
  QPushButton* button = mirtal::NewButton(parent, name, caption, {left, top, 147, 25});
  button->setFont(mirtal::VclFont(QStringLiteral("MS Sans Serif"), 10, true));
  button->setAutoDefault(false);
  return button;
}

// A label of fixed size whose caption wraps onto several lines, flush right.
QLabel* WrappedLabel(QWidget* parent, const QString& name, const QString& caption,
                     const QRect& place) {
  return mirtal::NewWrappedLabel(parent, name, caption, place, Qt::AlignRight | Qt::AlignTop);
}

}  // namespace

TForm5::TForm5(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Расчет ущерба"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(749, 420);
  SetCentredOnFirstShow(true);

  GroupBox1 = mirtal::NewGroupBox(this, QStringLiteral("GroupBox1"),
                                  QStringLiteral("Исходные данные "), {0, 8, 425, 321});
  QWidget* const in = GroupBox1;
  Label1 =
      mirtal::NewLabel(in, "Label1", QStringLiteral("Накопленная масса отходов (тыс. т)"), {8, 24});
  Label2 = mirtal::NewLabel(
      in, "Label2", QStringLiteral("Площадь, занимаемая стихийно образованной свалкой (га)"),
      {8, 48});
  Label3 = mirtal::NewLabel(
      in, "Label3", QStringLiteral("Стоимость освоения новой земли вместо нарушенной (тг/га)"),
      {8, 72});
  Label4 = mirtal::NewLabel(in, "Label4", QStringLiteral("Коэффициент экстремальности"), {8, 96});
  Label5 = mirtal::NewLabel(
      in, "Label5", QStringLiteral("Затраты на механизированную разработку (тг)"), {8, 120});
  Label6 = mirtal::NewLabel(
      in, "Label6", QStringLiteral("Затраты на вывоз нарушенных загрязненных почвогрунтов (тг)"),
      {8, 144});
  Label7 = mirtal::NewLabel(
      in, "Label7",
      QStringLiteral("Затраты на рекультивацию нарушенных и загрязненных земель (тг)"), {8, 168});
  Label8 = mirtal::NewLabel(
      in, "Label8", QStringLiteral("Условные удельные ущербы (тг/т), причиненные:"), {8, 192});
  Label9 = mirtal::NewLabel(in, "Label9", QStringLiteral("водным ресурсам"), {256, 216});
  Label10 = mirtal::NewLabel(in, "Label10", QStringLiteral("почвам"), {312, 240});
  Label11 = mirtal::NewLabel(in, "Label11", QStringLiteral("атмосферному воздуху"), {232, 264});
  Label12 = mirtal::NewLabel(in, "Label12",
                             QStringLiteral("Коэффициент приведения для строительных предприятий"),
                             {8, 296});
  Edit1 = Box(in, "Edit1", QStringLiteral("8"), 360, 24);
  Edit2 = Box(in, "Edit2", QStringLiteral("0,3"), 360, 48);
  Edit3 = Box(in, "Edit3", QStringLiteral("600000"), 360, 72);
  Edit4 = Box(in, "Edit4", QStringLiteral("10"), 360, 96);
  Edit5 = Box(in, "Edit5", QStringLiteral("320000"), 360, 120);
  Edit6 = Box(in, "Edit6", QStringLiteral("1000000"), 360, 144);
  Edit7 = Box(in, "Edit7", QStringLiteral("380000"), 360, 168);
  Edit8 = Box(in, "Edit8", QStringLiteral("228,3"), 360, 208);
  Edit9 = Box(in, "Edit9", QStringLiteral("712235"), 360, 232);
  Edit10 = Box(in, "Edit10", QStringLiteral("72,56"), 360, 256);
  Edit11 = Box(in, "Edit11", QStringLiteral("0,006"), 360, 288);

  GroupBox2 = mirtal::NewGroupBox(this, QStringLiteral("GroupBox2"),
                                  QStringLiteral("Расчетные данные "), {432, 8, 305, 321});
  // The frame's maroon passes to its caption, labels and the texts of its boxes.
  mirtal::SetColour(GroupBox2, QPalette::WindowText, mirtal::kMaroon);
  mirtal::SetColour(GroupBox2, QPalette::Text, mirtal::kMaroon);
  QWidget* const out = GroupBox2;
  Label13 = mirtal::NewLabel(out, "Label13",
                             QStringLiteral("Ущербы от загрязнения окружающей среды:"), {8, 24});
  Label14 = mirtal::NewLabel(out, "Label14", QStringLiteral("водные ресурсы"), {144, 48});
  Label15 = mirtal::NewLabel(out, "Label15", QStringLiteral("почва"), {200, 72});
  Label16 = mirtal::NewLabel(out, "Label16", QStringLiteral("атмосферный воздух"), {120, 96});
  Label17 = WrappedLabel(
      out, "Label17",
      QStringLiteral("Ущерб от загрязнения окружающей среды несанкционированной свалкой"),
      {8, 128, 225, 33});
  Label18 = WrappedLabel(
      out, "Label18",
      QStringLiteral(
          "Затраты на ликвидацию последствий возникновения несанкционированной свалки отходов"),
      {32, 168, 201, 41});
  Label19 = WrappedLabel(out, "Label19",
                         QStringLiteral("Размер ущерба от загрязнения окружающей среды и порчи "
                                        "земель несанкционированным накопителем отходов"),
                         {2, 240, 233, 49});
  Edit12 = Box(out, "Edit12", QString(), 240, 40);
  Edit13 = Box(out, "Edit13", QString(), 240, 64);
  Edit14 = Box(out, "Edit14", QString(), 240, 88);
  Edit15 = Box(out, "Edit15", QString(), 240, 132);
  Edit16 = Box(out, "Edit16", QString(), 240, 180);
  Edit17 = Box(out, "Edit17", QString(), 239, 252);
  // A ten-character figure such as 4883178,56 is a few pixels wider than a result
  // box can show; its characters sit half a pixel closer so that it shows whole.
  for (QLineEdit* result : Results()) {
    QFont font = result->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    result->setFont(font);
  }

  Button1 = Button(this, "Button1", QStringLiteral("Выход"), 568, 352);
  Button2 = Button(this, "Button2", QStringLiteral("Расчет"), 328, 352);

  QWidget* const tabOrder[] = {Edit1,  Edit2,  Edit3,  Edit4,   Edit5,  Edit6,  Edit7,
                               Edit8,  Edit9,  Edit10, Edit11,  Edit12, Edit13, Edit14,
                               Edit15, Edit16, Edit17, Button1, Button2};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i)
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm5::Button2Click);
}

std::array<QLineEdit*, 11> TForm5::Inputs() const {
  return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11};
}

std::array<QLineEdit*, 6> TForm5::Results() const {
  return {Edit12, Edit13, Edit14, Edit15, Edit16, Edit17};
}

void TForm5::Button1Click() { close(); }

void TForm5::Button2Click() {
  mirtal::DumpInputTexts texts;
  const auto inputs = Inputs();
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = mirtal::Utf8(inputs[i]->text());
  const mirtal::DumpResultTexts shown =
      mirtal::CalculateDumpDamage(texts, mirtal::DecimalSeparator());
  const auto results = Results();
  for (std::size_t i = 0; i < shown.size(); ++i) results[i]->setText(mirtal::Text(shown[i]));
}
