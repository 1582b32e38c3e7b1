#include "risk/risk_window.h"

#include "platform/errors.h"
#include "risk/health_risk.h"
#include "risk/risk_chart_window.h"
#include "store/numbers.h"

mirtal::OnDemand<TForm8> Form8;

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, 328, 147, 25);
  return button;
}

}  // namespace

TForm8::TForm8(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form8"));
  setWindowTitle(QStringLiteral("Риск, наносимый здоровью человека"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(706, 367);
  SetCentredOnFirstShow(true);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(8, 8, 689, 281);

  StringGrid1 = new mirtal::TStringGrid(GroupBox1);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(8, 16, 673, 257);
  mirtal::SetColour(StringGrid1, QPalette::Base, QColor(255, 251, 240));
  StringGrid1->SetDefaultColWidth(85);
  StringGrid1->SetColCount(4);
  StringGrid1->SetRowCount(9);

  Button1 = MakeButton(this, "Button1", QStringLiteral("Расчет"), 128);
  Button3 = MakeButton(this, "Button3", QStringLiteral("Диаграмма"), 336);
  Button3->setEnabled(false);
  Button2 = MakeButton(this, "Button2", QStringLiteral("Выход"), 536);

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
