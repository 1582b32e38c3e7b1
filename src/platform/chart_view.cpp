// The chart module: Qt Charts behind the charting control's drawing interface.
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLayout>
#include <QLocale>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

#include "platform/chart_backend.h"

namespace mirtal {
namespace {

class ChartView final : public ChartBackend {
 public:
  explicit ChartView(QWidget* parent) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    view_ = new QChartView(chart, parent);
    view_->setObjectName(QStringLiteral("ChartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    if (parent->layout()) parent->layout()->addWidget(view_);
  }

  // The view is a child of the control and goes with it.
  QChart* Chart() override { return view_->chart(); }

  void Draw(const QList<QList<double>>& shown, const QList<QColor>& colours, const QFont& font,
            char separator) override;

 private:
  QChartView* view_ = nullptr;
  QBarCategoryAxis* categories_ = nullptr;
  QValueAxis* values_ = nullptr;
};

void ChartView::Draw(const QList<QList<double>>& shown, const QList<QColor>& colours,
                     const QFont& font, char separator) {
  QChart* chart = Chart();
  chart->removeAllSeries();
  // The axes are made at the first drawing and kept: replacing them leaves old labels painted.
  if (!categories_) {
    categories_ = new QBarCategoryAxis;
    categories_->setLabelsFont(font);
    chart->addAxis(categories_, Qt::AlignBottom);
    values_ = new QValueAxis;
    values_->setLabelsFont(font);
    chart->addAxis(values_, Qt::AlignLeft);
  }

  const int points = shown.isEmpty() ? 0 : static_cast<int>(shown.first().size());
  QAbstractBarSeries* series = nullptr;
  if (shown.size() == 1 && !colours.isEmpty()) {
    // One stacked set per point, zero elsewhere, gives each bar a colour of its own.
    series = new QStackedBarSeries;
    for (int k = 0; k < points; ++k) {
      auto* set = new QBarSet(QString::number(k + 1));
      for (int j = 0; j < points; ++j) set->append(j == k ? shown[0][k] : 0.0);
      set->setColor(colours[k % colours.size()]);
      set->setBorderColor(Qt::black);
      series->append(set);
    }
  } else {
    series = new QBarSeries;
    for (int s = 0; s < shown.size(); ++s) {
      auto* set = new QBarSet(QString::number(s + 1));
      set->append(shown[s]);
      if (!colours.isEmpty()) set->setColor(colours[s % colours.size()]);
      set->setBorderColor(Qt::black);
      series->append(set);
    }
  }
  series->setBarWidth(0.6);
  chart->addSeries(series);

  // Axis numbers follow the program's decimal separator.
  chart->setLocale(separator == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c());
  chart->setLocalizeNumbers(true);

  QStringList labels;
  for (int k = 1; k <= points; ++k) labels << QString::number(k);
  categories_->setCategories(labels);
  series->attachAxis(categories_);

  double low = 0;
  double high = 0;
  for (const QList<double>& values : shown) {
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

}  // namespace
}  // namespace mirtal

extern "C" Q_DECL_EXPORT mirtal::ChartBackend* MirtalCreateChartBackend(QWidget* parent) {
  return new mirtal::ChartView(parent);
}
