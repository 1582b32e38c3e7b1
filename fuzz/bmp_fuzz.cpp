// Feeds arbitrary bytes to the bitmap loader as the isoline backdrop: it gives an
// image of the declared size within the pixel bound, or fails with its one message.
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "platform/bitmap.h"
#include "scratch_file.h"
#include "store/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto path = mirtal::fuzz::ScratchFile("1.bmp");
  static const QString name = QString::fromStdString(mirtal::PathUtf8(path));
  mirtal::fuzz::WriteScratch(path, data, size);
  try {
    const QImage image = mirtal::LoadBitmap(name);
    if (image.isNull() || image.format() != QImage::Format_RGB32) __builtin_trap();
    if (static_cast<std::int64_t>(image.width()) * image.height() > std::int64_t{1} << 26)
      __builtin_trap();
  } catch (const mirtal::Error& e) {
    if (std::string(e.what()) != "Bitmap image is not valid") __builtin_trap();
  }
  return 0;
}
