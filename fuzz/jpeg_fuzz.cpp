// Feeds arbitrary bytes to the JPEG loader as the About emblem, or as the menu picture
// of which only the top rows are decoded: it gives an image within the pixel bound,
// or fails with a decoder code. What the emblem's check refuses, a decoding of the
// whole picture refuses too.
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/error.h"
#include "platform/jpeg.h"
#include "scratch_file.h"
#include "store/ini_file.h"

namespace {

bool DecoderFailure(const mirtal::Error& e) {
  return std::string(e.what()).rfind("JPEG error #", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto path = mirtal::fuzz::ScratchFile("emblem.jpg");
  static const QString name = QString::fromStdString(mirtal::PathUtf8(path));
  mirtal::fuzz::WriteScratch(path, data, size);
  const int rows = size % 3 == 0 ? 5 : -1;
  bool checked = true;
  try {
    const mirtal::JpegFile file(name);
  } catch (const mirtal::Error& e) {
    if (!DecoderFailure(e)) __builtin_trap();
    checked = false;
  }
  try {
    const QImage image = mirtal::LoadJpeg(name, rows);
    if (static_cast<std::int64_t>(image.width()) * image.height() > std::int64_t{1} << 26)
      __builtin_trap();
    if (rows >= 0 && image.height() > rows) __builtin_trap();
    if (!checked && rows < 0) __builtin_trap();
  } catch (const mirtal::Error& e) {
    if (!DecoderFailure(e)) __builtin_trap();
  }
  return 0;
}
