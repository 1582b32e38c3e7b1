// The chart module: QCustomPlot behind the charting control's drawing interface.
#include <QLayout>
#include <QLocale>
#include <QSharedPointer>

#include <algorithm>
#include <cmath>

#include "platform/chart_backend.h"
#include "qcustomplot.h"

namespace mirtal {
namespace {

// The nearest "nice" number to x (1, 2 or 5 times a power of 10), rounded up when
// `up`, else to the closest.
double NiceNumber(double x, bool up) {
  const double z = std::pow(10.0, std::floor(std::log10(x)));
  const double q = x / z;
  if (up) return (q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10) * z;
  return (q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10) * z;
}

struct ValueScale {
  double low;
  double high;
  double step;
};

// A range over [low, high] of about `ticks` ticks, its ends on whole steps.
ValueScale NiceScale(double low, double high, int ticks) {
  const double range = NiceNumber(high - low, true);
  const double step = NiceNumber(range / (ticks - 1), false);
  return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

class ChartView final : public ChartBackend {
 public:
  explicit ChartView(QWidget* parent) {
    plot_ = new QCustomPlot(parent);
    plot_->setObjectName(QStringLiteral("ChartView"));
    plot_->setAntialiasedElements(QCP::aeAll);
    plot_->legend->setVisible(false);
    plot_->axisRect()->setupFullAxesBox(false);
    plot_->xAxis2->setTicks(false);
    plot_->yAxis2->setTicks(false);
    plot_->yAxis->grid()->setPen(QPen(QColor(220, 220, 220)));
    plot_->xAxis->setSubTicks(false);
    plot_->xAxis->grid()->setVisible(false);
    plot_->xAxis->setTickLength(0, 4);
    plot_->yAxis->setSubTicks(false);
    if (parent->layout()) parent->layout()->addWidget(plot_);
  }

  // The plot is a child of the control and goes with it.
  QCustomPlot* Chart() override { return plot_; }

  void Draw(const QList<QList<double>>& shown, const QList<QColor>& colours, const QFont& font,
            char separator) override;

 private:
  QCustomPlot* plot_ = nullptr;
};

void ChartView::Draw(const QList<QList<double>>& shown, const QList<QColor>& colours,
                     const QFont& font, char separator) {
  plot_->clearPlottables();
  const int points = shown.isEmpty() ? 0 : static_cast<int>(shown.first().size());

  // One bar per point of a single coloured series, so each bar wears a colour of its own;
  // several series stand side by side within each category.
  const bool perPoint = shown.size() == 1 && !colours.isEmpty();
  const int groups = perPoint ? points : static_cast<int>(shown.size());
  const double width = 0.6 / (perPoint ? 1 : std::max(1, groups));
  for (int g = 0; g < groups; ++g) {
    auto* bars = new QCPBars(plot_->xAxis, plot_->yAxis);
    bars->setName(QString::number(g + 1));
    bars->setWidth(width);
    bars->setPen(QPen(Qt::black));
    if (!colours.isEmpty()) bars->setBrush(colours[g % colours.size()]);
    if (perPoint) {
      bars->addData(g + 1, shown[0][g]);
    } else {
      const double offset = (g - (groups - 1) / 2.0) * width;
      for (int k = 0; k < points; ++k) bars->addData(k + 1 + offset, shown[g][k]);
    }
  }

  // Axis numbers follow the program's decimal separator.
  QLocale locale = separator == ',' ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  plot_->setLocale(locale);

  auto categories = QSharedPointer<QCPAxisTickerText>::create();
  for (int k = 1; k <= points; ++k) categories->addTick(k, QString::number(k));
  plot_->xAxis->setTicker(categories);
  plot_->xAxis->setRange(0.5, points + 0.5);
  plot_->xAxis->setTickLabelFont(font);

  double low = 0;
  double high = 0;
  for (const QList<double>& values : shown) {
    for (double v : values) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (low == high) high = low + 1;
  ValueScale scale = NiceScale(low, high, 5);
  if (low == 0) scale.low = 0;
  auto ticks = QSharedPointer<QCPAxisTickerFixed>::create();
  ticks->setTickStep(scale.step);
  ticks->setScaleStrategy(QCPAxisTickerFixed::ssNone);
  plot_->yAxis->setTicker(ticks);
  plot_->yAxis->setRange(scale.low, scale.high);
  // As many decimals as the tick step needs (the steps are 1, 2 or 5 times a power of 10).
  const int decimals =
      std::clamp(static_cast<int>(std::ceil(-std::log10(scale.step) - 1e-9)), 0, 15);
  plot_->yAxis->setNumberFormat(QStringLiteral("f"));
  plot_->yAxis->setNumberPrecision(decimals);
  plot_->yAxis->setTickLabelFont(font);
  plot_->replot();
}

}  // namespace
}  // namespace mirtal

extern "C" Q_DECL_EXPORT mirtal::ChartBackend* MirtalCreateChartBackend(QWidget* parent) {
  return new mirtal::ChartView(parent);
}
