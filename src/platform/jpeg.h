#pragma once

#include <QImage>
#include <QString>

namespace mirtal {

// Decodes a JPEG file with libjpeg; fails with "Cannot open file <name>" or
// "JPEG error #<n>" (the codes of the decoder). With rows, only that many rows from
// the top are decoded, for a picture whose lower part is never seen.
QImage LoadJpeg(const QString& path, int rows = -1);

// Starts decoding the same picture on a worker thread; the next LoadJpeg of it
// takes the result.
void PreloadJpeg(const QString& path, int rows = -1);

}  // namespace mirtal
