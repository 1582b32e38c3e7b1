#include "hazard/hazard_window.h"

#include "core/numbers.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "store/ini_file.h"

mirtal::OnDemand<TForm6> Form6;

namespace {

constexpr int kTotalRow = 9;
constexpr int kKopColumn = 4;

using mirtal::Text;

}  // namespace

TForm6::TForm6(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QStringLiteral("Определение категории опасности"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(594, 412);
  SetCentredOnFirstShow(true);

  const mirtal::Table table =
      mirtal::NewTable(this, {8, 8, 569, 297}, {16, 16, 537, 265}, 80, 4, 10);
  GroupBox1 = table.frame;
  StringGrid1 = table.grid;

  Label1 = mirtal::NewLabel(this, QStringLiteral("Label1"), QString(), {32, 322});
  Label1->setFont(mirtal::VclPixelFont(QStringLiteral("MS Sans Serif"), 13));
  mirtal::SetColour(Label1, QPalette::WindowText, mirtal::kMaroon);
  Label1->adjustSize();

  Button2 = mirtal::NewButton(this, QStringLiteral("Button2"), QStringLiteral("Расчет"),
                              {224, 352, 145, 25});
  Button1 = mirtal::NewButton(this, QStringLiteral("Button1"), QStringLiteral("Выход"),
                              {432, 352, 145, 25});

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
  mirtal::PollutantValues kop;
  const mirtal::HazardTotals totals = mirtal::CalculateHazard(
      store, inputs_, sep, kop,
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
