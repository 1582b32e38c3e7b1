#include "hazard/hazard_window.h"

#include "platform/errors.h"
#include "platform/fonts.h"
#include "store/ini_file.h"
#include "store/numbers.h"

mirtal::OnDemand<TForm6> Form6;

namespace {

constexpr int kTotalRow = 9;
constexpr int kKopColumn = 4;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

TForm6::TForm6(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QStringLiteral("Определение категории опасности"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(594, 412);
  SetCentredOnFirstShow(true);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 8, 569, 297);

  StringGrid1 = new mirtal::TStringGrid(GroupBox1);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(16, 16, 537, 265);
  mirtal::SetColour(StringGrid1, QPalette::Base, QColor(255, 251, 240));
  StringGrid1->SetDefaultColWidth(80);
  StringGrid1->SetColCount(4);
  StringGrid1->SetRowCount(10);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(mirtal::VclPixelFont(QStringLiteral("MS Sans Serif"), 13));
  mirtal::SetColour(Label1, QPalette::WindowText, QColor(128, 0, 0));
  Label1->move(32, 322);
  Label1->adjustSize();

  Button2 = new QPushButton(QStringLiteral("Расчет"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setGeometry(224, 352, 145, 25);

  Button1 = new QPushButton(QStringLiteral("Выход"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(432, 352, 145, 25);

  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm6::Button2Click);
  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
}

void TForm6::FormShow() {
  StringGrid1->SetColWidth(0, 160);
  StringGrid1->SetCell(0, 0, QStringLiteral("       Названия ЗВ"));
  StringGrid1->SetCell(1, 0, QStringLiteral("     ПДК"));
  StringGrid1->SetCell(2, 0, QStringLiteral(" Выбросы ЗВ"));
  StringGrid1->SetCell(3, 0, QStringLiteral(" коэф-т  а"));
  StringGrid1->SetCell(0, kTotalRow, QStringLiteral("                       Итого:"));

  const mirtal::IniFile store(mirtal::ResultsStorePath());
  mirtal::ReadHazardInputs(store, mirtal::DecimalSeparator(), inputs_,
                           [this](int i, const mirtal::HazardRow& row) {
                             StringGrid1->SetCell(0, i, Text(row.name));
                             StringGrid1->SetCell(1, i, Text(row.pdk));
                             StringGrid1->SetCell(2, i, Text(row.emission));
                             StringGrid1->SetCell(3, i, Text(row.exponent));
                           });
}

void TForm6::Button2Click() {
  // The header waits beyond the grid's edge until the fifth column takes it in.
  StringGrid1->SetCell(kKopColumn, 0, QStringLiteral("     КОП"));
  StringGrid1->SetColCount(5);

  const char sep = mirtal::DecimalSeparator();
  // A handle of its own for every calculation, so a repeated one still writes.
  mirtal::IniFile store(mirtal::ResultsStorePath());
  const mirtal::HazardTotals totals = mirtal::CalculateHazard(
      store, inputs_, sep, kop_,
      [this](int i, const std::string& text) { StringGrid1->SetCell(kKopColumn, i, Text(text)); });
  StringGrid1->SetCell(2, kTotalRow,
                       Text(mirtal::ScaledText(mirtal::kTenThousandths, totals.Emission(), sep)));
  StringGrid1->SetCell(kKopColumn, kTotalRow,
                       Text(mirtal::ScaledText(mirtal::kTenThousandths, totals.Kop(), sep)));
  Label1->setText(Text(mirtal::HazardSentence(mirtal::HazardClass(totals.Kop()))));
  Label1->adjustSize();
  store.Release();
}

void TForm6::Button1Click() { close(); }
