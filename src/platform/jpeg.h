#pragma once

#include <QImage>
#include <QString>

#include <string>

#include "platform/preload.h"

namespace mirtal {

// Decodes a JPEG file with libjpeg; fails with "Cannot open file <name>" or
// "JPEG error #<n>" (the codes of the decoder). With rows, only that many rows from
// the top are decoded, for a picture whose lower part is never seen.
QImage LoadJpeg(const QString& path, int rows = -1);

// The same decoding with stdio and libjpeg alone, safe on a thread beside Qt's.
RawPicture DecodeJpeg(const std::string& path, int rows = -1);

// Turns decoded pixels into an image that takes their memory over, without a copy.
QImage ToImage(RawPicture picture);

// Starts decoding the same picture on a worker thread; the next LoadJpeg of it
// takes the result.
void PreloadJpeg(const QString& path, int rows = -1);

}  // namespace mirtal
