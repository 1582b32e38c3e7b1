#pragma once

#include <QColor>
#include <QPoint>
#include <QSet>

namespace mirtal::test {

// The isoline picture's paper and pens.
inline const QColor kWhite(255, 255, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kYellow(255, 255, 17);
inline const QColor kGreen(0, 128, 0);

// The star's pixels around the centre (262, 218): strokes of 9, 9, 7 and 7 pixels.
inline QSet<QPoint> StarPixels() {
  QSet<QPoint> pixels;
  for (int k = -4; k <= 4; ++k) pixels << QPoint(262, 218 + k) << QPoint(262 + k, 218);
  for (int k = -3; k <= 3; ++k) pixels << QPoint(262 + k, 218 + k) << QPoint(262 - k, 218 + k);
  return pixels;
}

}  // namespace mirtal::test
