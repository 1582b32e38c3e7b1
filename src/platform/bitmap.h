#pragma once

#include <QImage>
#include <QString>

#include "core/file.h"

namespace mirtal {

// Reads a Windows BMP file (1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed,
// run-length or bit-field coded) into an opaque image; fails with
// "Cannot open file <name>" or "Bitmap image is not valid".
QImage LoadBitmap(const QString& path);

// A bitmap file opened and checked as LoadBitmap would check it, failing the same
// way, without reading its pixels where the format allows: an uncompressed picture
// is read when Decode is asked for it, from the file opened here; a run-length one,
// whose runs show whether it is valid, is read at once. Decode gives the picture once.
class BitmapFile {
 public:
  explicit BitmapFile(const QString& path);
  ~BitmapFile();
  BitmapFile(const BitmapFile&) = delete;
  BitmapFile& operator=(const BitmapFile&) = delete;

  QImage Decode();

 private:
  File file_;
  QImage decoded_;
};

}  // namespace mirtal
