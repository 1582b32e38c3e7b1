#include "platform/chartfx.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/fonts.h"
#include "store/error.h"
#include "store/numbers.h"

namespace mirtal {

namespace {

// Point indexes are 16-bit on the control's interface.
constexpr int kMaxPoints = 32767;
constexpr int kMaxSeries = 32767;

}  // namespace

TChartfx::TChartfx(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

// The chart is built at its first use: it is costly, and start-up creates the
// diagram window long before anyone opens it.
QChartView* TChartfx::View() const {
  if (view_) return view_;
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setBackgroundRoundness(0);
  auto* self = const_cast<TChartfx*>(this);
  view_ = new QChartView(chart, self);
  view_->setObjectName(QStringLiteral("ChartView"));
  view_->setRenderHint(QPainter::Antialiasing);
  self->layout()->addWidget(view_);
  return view_;
}

QChart* TChartfx::Chart() const { return View()->chart(); }

void TChartfx::RequireKind(short kind) const {
  if (kind != kChartValues)
    throw Error("Chart data kind " + std::to_string(kind) + " is not supported");
}

int TChartfx::OpenDataEx(short kind, int series, int points) {
  RequireKind(kind);
  if (series < 1 || series > kMaxSeries || points < 0 || points > kMaxPoints)
    throw Error("Chart data of " + std::to_string(series) + " series of " +
                std::to_string(points) + " points cannot be opened");
  pending_ = QList<QList<double>>(series, QList<double>(points, 0.0));
  open_ = true;
  return 0;
}

void TChartfx::SetThisSerie(short series) { thisSerie_ = series; }

void TChartfx::SetValue(short index, double value) {
  if (!open_) throw Error("Chart data is not open");
  if (thisSerie_ < 0 || thisSerie_ >= pending_.size())
    throw Error("Chart series " + std::to_string(thisSerie_) + " is out of range");
  QList<double>& points = pending_[thisSerie_];
  if (index < 0 || index >= points.size())
    throw Error("Chart point " + std::to_string(index) + " is out of range");
  points[index] = value;
}

bool TChartfx::CloseData(short kind) {
  RequireKind(kind);
  if (!open_) throw Error("Chart data is not open");
  open_ = false;
  shown_ = std::move(pending_);
  pending_.clear();
  Draw();
  return true;
}

void TChartfx::SetPointColours(const QList<QColor>& colours) {
  colours_ = colours;
  if (!shown_.isEmpty()) Draw();
}

QList<double> TChartfx::Values(int series) const {
  if (series < 0 || series >= shown_.size()) return {};
  return shown_[series];
}

void TChartfx::Draw() {
  QChart* chart = Chart();
  chart->removeAllSeries();
  const QFont font = VclFont(QStringLiteral("MS Sans Serif"), 8);
  // The axes are made at the first drawing and kept: replacing them leaves old labels painted.
  if (!categories_) {
    categories_ = new QBarCategoryAxis;
    categories_->setLabelsFont(font);
    chart->addAxis(categories_, Qt::AlignBottom);
    values_ = new QValueAxis;
    values_->setLabelsFont(font);
    chart->addAxis(values_, Qt::AlignLeft);
  }

  const int points = PointCount();
  QAbstractBarSeries* series = nullptr;
  if (shown_.size() == 1 && !colours_.isEmpty()) {
    // One stacked set per point, zero elsewhere, gives each bar a colour of its own.
    series = new QStackedBarSeries;
    for (int k = 0; k < points; ++k) {
      auto* set = new QBarSet(QString::number(k + 1));
      for (int j = 0; j < points; ++j) set->append(j == k ? shown_[0][k] : 0.0);
      set->setColor(colours_[k % colours_.size()]);
      set->setBorderColor(Qt::black);
      series->append(set);
    }
  } else {
    series = new QBarSeries;
    for (int s = 0; s < shown_.size(); ++s) {
      auto* set = new QBarSet(QString::number(s + 1));
      set->append(shown_[s]);
      if (!colours_.isEmpty()) set->setColor(colours_[s % colours_.size()]);
      set->setBorderColor(Qt::black);
      series->append(set);
    }
  }
  series->setBarWidth(0.6);
  chart->addSeries(series);

  // Axis numbers follow the program's decimal separator.
  chart->setLocale(DecimalSeparator() == ',' ? QLocale(QLocale::Russian, QLocale::Russia)
                                             : QLocale::c());
  chart->setLocalizeNumbers(true);

  QStringList labels;
  for (int k = 1; k <= points; ++k) labels << QString::number(k);
  categories_->setCategories(labels);
  series->attachAxis(categories_);

  double low = 0;
  double high = 0;
  for (const QList<double>& values : shown_) {
    for (double v : values) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (low == high) high = low + 1;
  QValueAxis* axis = values_;
  axis->setTickCount(5);
  axis->setRange(low, high);
  axis->applyNiceNumbers();
  if (low == 0) axis->setMin(0);
  // As many decimals as the tick step needs (the steps are 1, 2 or 5 times a power of 10).
  const double step = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
  const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 15);
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
  series->attachAxis(axis);
}

}  // namespace mirtal
