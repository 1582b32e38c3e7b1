#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

#include <string>
#include <vector>

#include "platform/preload.h"

namespace mirtal {

// Decodes a JPEG file with libjpeg; fails with "Cannot open file <name>" or
// "JPEG error #<n>" (the codes of the decoder). With rows, only that many rows from
// the top are decoded, for a picture whose lower part is never seen. A grey picture
// stays one byte a pixel, a colour one comes in the 32-bit layout of pixmaps.
QImage LoadJpeg(const QString& path, int rows = -1);

// The same picture as a pixmap that keeps the image's memory and format: no copy.
QPixmap LoadJpegPixmap(const QString& path, int rows = -1);
QPixmap ToPixmap(QImage image);

// The decoding with stdio and libjpeg alone, safe on a thread beside Qt's.
RawPicture DecodeJpeg(const std::string& path, int rows = -1);

// Turns decoded pixels into an image that takes their memory over, without a copy.
QImage ToImage(RawPicture picture);

// A JPEG file read and checked as far as it goes before its pixels (its header, the
// decoder's set-up and the number of its scans, none of them decoded): a broken or
// missing file fails here as LoadJpeg fails, and Decode makes the picture later from
// the bytes read, so that a picture not yet seen holds only its compressed data. A
// fault inside the later scans of a progressive file shows only in Decode.
class JpegFile {
 public:
  explicit JpegFile(const QString& path);
  QImage Decode() const;

 private:
  std::vector<unsigned char> bytes_;
};

// Starts decoding the same picture on a worker thread; the next LoadJpeg of it
// takes the result.
void PreloadJpeg(const QString& path, int rows = -1);
// Starts reading and checking the file on a worker thread; the next JpegFile of it
// takes the result.
void PreloadJpegFile(const QString& path);

}  // namespace mirtal
