#pragma once

#include <QImage>
#include <QString>

namespace mirtal {

// Decodes a JPEG file with libjpeg; fails with "Cannot open file <name>" or
// "JPEG error #<n>" (the codes of the decoder).
QImage LoadJpeg(const QString& path);

}  // namespace mirtal
