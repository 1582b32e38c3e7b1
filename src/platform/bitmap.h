#pragma once

#include <QImage>
#include <QString>

namespace mirtal {

// Reads a Windows BMP file (1, 4, 8, 16, 24 or 32 bits a pixel, uncompressed,
// run-length or bit-field coded) into an opaque image; fails with
// "Cannot open file <name>" or "Bitmap image is not valid".
QImage LoadBitmap(const QString& path);

}  // namespace mirtal
