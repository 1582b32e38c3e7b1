#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

class QCustomPlot;

namespace mirtal {

class ChartBackend;

// The data kind of OpenDataEx and CloseData that carries the series' values.
inline constexpr short kChartValues = 1;

// The charting control: the window opens a data block, addresses a series, sets its
// points one by one and closes the block; the chart then shows the new values as
// bars, one category per point, labelled from 1. Misuse fails with mirtal::Error.
class TChartfx : public QWidget {
  Q_OBJECT

 public:
  explicit TChartfx(QWidget* parent = nullptr);
  ~TChartfx() override;

  // Discards the values held so far and opens a block of series × points zeros.
  int OpenDataEx(short kind, int series, int points);
  // The series that the following value writes address.
  void SetThisSerie(short series);
  // Point index of the current series takes the value.
  void SetValue(short index, double value);
  // Completes the block; the chart shows its values from now on.
  bool CloseData(short kind);

  // Fill colours of the points of a single series, in point order, repeated as needed.
  void SetPointColours(const QList<QColor>& colours);

  // What the chart shows: the values of the last closed block.
  int SeriesCount() const { return static_cast<int>(shown_.size()); }
  int PointCount() const { return shown_.isEmpty() ? 0 : static_cast<int>(shown_.first().size()); }
  QList<double> Values(int series) const;
  bool IsDataOpen() const { return open_; }

  // The chart drawing; made, with the chart module loaded, at its first use.
  QCustomPlot* Chart() const;

 private:
  ChartBackend& Backend() const;
  void RequireKind(short kind) const;
  void Draw();

  mutable std::unique_ptr<ChartBackend> backend_;
  QList<QList<double>> pending_;
  QList<QList<double>> shown_;
  QList<QColor> colours_;
  short thisSerie_ = 0;
  bool open_ = false;
};

}  // namespace mirtal
