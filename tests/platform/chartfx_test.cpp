/*
 * Drives the chart's data block through its whole cycle: open with a number of series and points,
 * pick a series, write values by index, close. Values written in between stay out of the readable
 * chart until the close, which replaces the earlier data as a whole. Calls made out of that order,
 * or outside the opened size, must throw mirtal::Error with an exact message.
 */
#include <QtTest>

#include "core/error.h"
#include "platform/chartfx.h"
#include "support/qtest_extra.h"

class ChartfxTest : public QObject {
  Q_OBJECT

 private slots:
  // The pattern matches every message, so a warning raised in a test function fails it. QTest
  // drops the pattern after each function, hence the call in init.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
  void showsTheValuesOnlyOnceTheBlockIsClosed();
  void openingDiscardsTheEarlierValues();
  void refusesWritesOutsideTheBlock_data();
  void refusesWritesOutsideTheBlock();
};

void ChartfxTest::showsTheValuesOnlyOnceTheBlockIsClosed() {
  mirtal::TChartfx chart;
  QCOMPARE(chart.PointCount(), 0);
  QCOMPARE(chart.OpenDataEx(mirtal::kChartValues, 1, 3), 0);
  chart.SetThisSerie(0);
  chart.SetValue(0, 0.25);
  chart.SetValue(2, 0.75);
  QVERIFY(chart.IsDataOpen());
  QCOMPARE(chart.SeriesCount(), 0);
  QVERIFY(chart.CloseData(mirtal::kChartValues));
  // Point 1 was never written and reads as 0.
  QCOMPARE(chart.Values(0), (QList<double>{0.25, 0, 0.75}));
  QVERIFY(!chart.IsDataOpen());
}

void ChartfxTest::openingDiscardsTheEarlierValues() {
  mirtal::TChartfx chart;
  chart.OpenDataEx(mirtal::kChartValues, 1, 8);
  chart.SetThisSerie(0);
  for (short k = 0; k < 8; ++k) chart.SetValue(k, 1);
  chart.CloseData(mirtal::kChartValues);
  chart.OpenDataEx(mirtal::kChartValues, 2, 4);
  chart.SetThisSerie(1);
  chart.SetValue(3, 0.5);
  // Until the new block is closed the chart keeps the old one.
  QCOMPARE(chart.PointCount(), 8);
  chart.CloseData(mirtal::kChartValues);
  QCOMPARE(chart.SeriesCount(), 2);
  // Series 0 got no values in the second block: zeros here, not the earlier ones, show that
  // nothing is carried over.
  QCOMPARE(chart.Values(0), (QList<double>{0, 0, 0, 0}));
  QCOMPARE(chart.Values(1), (QList<double>{0, 0, 0, 0.5}));
}

void ChartfxTest::refusesWritesOutsideTheBlock_data() {
  QTest::addColumn<int>("series");
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("message");
  QTest::newRow("point past the end") << 0 << 8 << "Chart point 8 is out of range";
  QTest::newRow("negative point") << 0 << -1 << "Chart point -1 is out of range";
  QTest::newRow("series past the end") << 1 << 0 << "Chart series 1 is out of range";
}

void ChartfxTest::refusesWritesOutsideTheBlock() {
  QFETCH(int, series);
  QFETCH(int, index);
  QFETCH(QString, message);
  mirtal::TChartfx chart;
  QCOMPARE_THROW_MSG(chart.SetValue(0, 1), mirtal::Error, "Chart data is not open");
  QCOMPARE_THROW_MSG(chart.CloseData(mirtal::kChartValues), mirtal::Error,
                     "Chart data is not open");
  QCOMPARE_THROW_MSG(chart.OpenDataEx(2, 1, 8), mirtal::Error,
                     "Chart data kind 2 is not supported");
  chart.OpenDataEx(mirtal::kChartValues, 1, 8);
  // Selecting a series past the end must not throw here, outside the check; the error is expected
  // from the SetValue that follows.
  chart.SetThisSerie(static_cast<short>(series));
  QCOMPARE_THROW_MSG(chart.SetValue(static_cast<short>(index), 1), mirtal::Error, message);
}

QTEST_MAIN(ChartfxTest)
#include "chartfx_test.moc"
