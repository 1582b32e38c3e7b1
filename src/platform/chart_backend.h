#pragma once

#include <QColor>
#include <QFont>
#include <QList>

class QCustomPlot;
class QWidget;

namespace mirtal {

// The drawing part of the charting control. It lives in a module of its own, loaded
// at the first drawing, so that start-up does not pay for the chart libraries.
class ChartBackend {
 public:
  virtual ~ChartBackend() = default;
  virtual QCustomPlot* Chart() = 0;
  // Draws the series as bars, one category per point labelled from 1.
  virtual void Draw(const QList<QList<double>>& series, const QList<QColor>& colours,
                    const QFont& font, char decimalSeparator) = 0;
};

// The module's one entry point: makes the chart view as a child filling `parent`.
using CreateChartBackend = ChartBackend* (*)(QWidget* parent);
inline constexpr char kChartBackendEntry[] = "MirtalCreateChartBackend";

}  // namespace mirtal
