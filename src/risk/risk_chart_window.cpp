#include "risk/risk_chart_window.h"

#include "platform/controls.h"
#include "platform/errors.h"
#include "store/ini_file.h"

mirtal::OnDemand<TForm10> Form10;

namespace {

struct LegendEntry {
  int left;
  int top;
  QColor colour;
};

constexpr LegendEntry kLegend[8] = {{8, 304, mirtal::kGreen},    {8, 328, mirtal::kBlue},
                                    {8, 352, mirtal::kRed},      {8, 376, mirtal::kFuchsia},
                                    {248, 304, mirtal::kYellow}, {248, 328, mirtal::kAqua},
                                    {248, 352, mirtal::kMaroon}, {248, 376, mirtal::kLime}};

// Square k of the legend, filled with its colour.
QFrame* MakeShape(QWidget* parent, int k) {
  const LegendEntry& e = kLegend[k - 1];
  return mirtal::NewShape(parent, QStringLiteral("Shape%1").arg(k), {e.left, e.top, 17, 17},
                          e.colour);
}

// Label k beside its square; the caption is a placeholder until the first showing.
QLabel* MakeLabel(QWidget* parent, int k) {
  const LegendEntry& e = kLegend[k - 1];
  const QString name = QStringLiteral("Label%1").arg(k);
  return mirtal::NewLabel(parent, name, name, QPoint(e.left + 32, e.top));
}

}  // namespace

TForm10::TForm10(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form10"));
  setWindowTitle(QStringLiteral("Диаграмма влияния вредных веществ на здоровье человека"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(529, 409);
  SetCentredOnFirstShow(true);

  Chartfx1 = new mirtal::TChartfx(this);
  Chartfx1->setObjectName(QStringLiteral("Chartfx1"));
  Chartfx1->setGeometry(8, 0, 513, 289);
  // Bar k wears the colour of legend square k.
  QList<QColor> colours;
  for (const LegendEntry& e : kLegend) colours << e.colour;
  Chartfx1->SetPointColours(colours);

  QFrame** shapes[8] = {&Shape1, &Shape2, &Shape3, &Shape4, &Shape5, &Shape6, &Shape7, &Shape8};
  QLabel** labels[8] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6, &Label7, &Label8};
  for (int k = 1; k <= 8; ++k) {
    *shapes[k - 1] = MakeShape(this, k);
    *labels[k - 1] = MakeLabel(this, k);
    labels_[k - 1] = *labels[k - 1];
  }

  Button1 = mirtal::NewButton(this, QStringLiteral("Button1"), QStringLiteral("Выход"),
                              {448, 376, 75, 25});
  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
}

void TForm10::FormShow() {
  Chartfx1->OpenDataEx(mirtal::kChartValues, 1, 8);
  Chartfx1->SetThisSerie(0);
  for (int k = 1; k <= mirtal::kPollutantCount; ++k)
    Chartfx1->SetValue(static_cast<short>(k - 1), values_[k]);
  Chartfx1->CloseData(mirtal::kChartValues);

  mirtal::IniFile store(mirtal::ResultsStorePath());
  const auto names = mirtal::ReadPollutantNames(store);
  for (int k = 1; k <= mirtal::kPollutantCount; ++k) {
    labels_[k - 1]->setText(mirtal::Text(names[k]));
    labels_[k - 1]->adjustSize();
  }
  store.Release();
}

void TForm10::Button1Click() { close(); }
