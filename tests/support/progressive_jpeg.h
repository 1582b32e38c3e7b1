#pragma once

// Progressive JPEG files for the tests, among them files of more scans than any
// encoder writes, made from a small one by repeating its last scan.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>

namespace mirtal::test {

// `image` in libjpeg's own progression (Qt's writer): 10 scans in colour, 6 in grey.
inline QByteArray ProgressiveJpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  return writer.write(image) ? bytes : QByteArray();
}

// A flat colour (or grey) picture of that size as a progressive file.
inline QByteArray ProgressiveJpeg(QSize size, bool grey = false) {
  QImage image(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
  image.fill(grey ? qRgb(200, 200, 200) : qRgb(200, 100, 50));
  return ProgressiveJpeg(image);
}

// The file with its last scan, from its marker to the end-of-image marker, `times`
// times more: a progressive refinement done again and again over the whole picture.
inline QByteArray WithLastScanRepeated(const QByteArray& jpeg, int times) {
  const qsizetype end = jpeg.size() - 2;
  const qsizetype last = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
  const QByteArray scan = jpeg.mid(last, end - last);
  QByteArray bytes = jpeg.left(end);
  bytes.reserve(end + scan.size() * times + 2);
  for (int i = 0; i < times; ++i) bytes += scan;
  return bytes + jpeg.right(2);
}

// The file claiming another size in its progressive frame header; its scans then
// cover only the top left of that size, the rest decodes as if its data were zero.
inline QByteArray ClaimingSize(QByteArray jpeg, QSize size) {
  const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
  jpeg[frame + 5] = static_cast<char>(size.height() >> 8);
  jpeg[frame + 6] = static_cast<char>(size.height() & 0xFF);
  jpeg[frame + 7] = static_cast<char>(size.width() >> 8);
  jpeg[frame + 8] = static_cast<char>(size.width() & 0xFF);
  return jpeg;
}

}  // namespace mirtal::test
