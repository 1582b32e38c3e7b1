#include "risk/risk_window.h"

#include "core/numbers.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "risk/health_risk.h"
#include "risk/risk_chart_window.h"

mirtal::OnDemand<TForm8> Form8;

namespace {

using mirtal::Text;

// The three buttons stand in one row under the grid.
QPushButton* RowButton(QWidget* parent, const QString& name, const QString& caption, int left) {
  return mirtal::NewButton(parent, name, caption, {left, 328, 147, 25});
}

}  // namespace

TForm8::TForm8(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form8"));
  setWindowTitle(QStringLiteral("Риск, наносимый здоровью человека"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(706, 367);
  SetCentredOnFirstShow(true);

  const mirtal::Table table = mirtal::NewTable(this, {8, 8, 689, 281}, {8, 16, 673, 257}, 85, 4, 9);
  GroupBox1 = table.frame;
  StringGrid1 = table.grid;

  Button1 = RowButton(this, QStringLiteral("Button1"), QStringLiteral("Расчет"), 128);
  Button3 = RowButton(this, QStringLiteral("Button3"), QStringLiteral("Диаграмма"), 336);
  Button3->setEnabled(false);
  Button2 = RowButton(this, QStringLiteral("Button2"), QStringLiteral("Выход"), 536);

  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
  mirtal::ConnectHandler(Button3, &QPushButton::clicked, this, &TForm8::Button3Click);
  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
}

mirtal::IniFile& TForm8::Store() {
  if (!IniFile1) IniFile1.emplace(mirtal::ResultsStorePath());
  return *IniFile1;
}

void TForm8::FormShow() {
  IniFile1.emplace(mirtal::ResultsStorePath());
  StringGrid1->SetColWidth(0, 140);
  StringGrid1->SetCell(0, 0, QStringLiteral("       Названия ЗВ"));
  StringGrid1->SetCell(1, 0, QStringLiteral("     ПДК"));
  StringGrid1->SetCell(2, 0, QStringLiteral("Концентрация"));
  StringGrid1->SetCell(3, 0, QStringLiteral("Класс опасн."));
  const auto rows = mirtal::ReadRiskShownEntries(*IniFile1);
  for (int i = 1; i <= mirtal::kPollutantCount; ++i) {
    StringGrid1->SetCell(0, i, Text(rows[i].name));
    StringGrid1->SetCell(1, i, Text(rows[i].pdk));
    StringGrid1->SetCell(2, i, Text(rows[i].concentration));
    StringGrid1->SetCell(3, i, Text(rows[i].hazardClass));
  }
}

void TForm8::Button1Click() {
  Button3->setEnabled(true);
  StringGrid1->SetColCount(7);
  StringGrid1->SetCell(4, 0, QStringLiteral("Коэф-т запаса"));
  StringGrid1->SetCell(5, 0, QStringLiteral("Коэф-т изо-и"));
  StringGrid1->SetCell(6, 0, QStringLiteral("Риск"));
  mirtal::CalculateRisks(Store(), mirtal::DecimalSeparator(), RiskValues,
                         [this](int i, const mirtal::RiskRowTexts& row) {
                           StringGrid1->SetCell(4, i, Text(row.K));
                           StringGrid1->SetCell(5, i, Text(row.b));
                           StringGrid1->SetCell(6, i, Text(row.risk));
                         });
}

void TForm8::Button3Click() {
  Form10->SetRiskValues(RiskValues);
  Form10->ShowModal();
}

void TForm8::Button2Click() {
  if (IniFile1) IniFile1->Release();
  IniFile1.reset();
  close();
}
