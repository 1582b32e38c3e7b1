#include "platform/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "platform/preload.h"
#include "store/error.h"

namespace mirtal {
namespace {

// The same bound as the bitmap loader's; libjpeg's own is 65500 pixels a side.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(manager->jump, 1);
}

void Quiet(j_common_ptr) {}

}  // namespace

// The file opened by its Unicode name on Windows, where the narrow name would pass
// through the ANSI code page.
static FILE* OpenForReading(const QString& path) {
#ifdef _WIN32
  return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), L"rb");
#else
  return std::fopen(path.toLocal8Bit().constData(), "rb");
#endif
}

static QImage ReadJpeg(const QString& path, int rows) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(OpenForReading(path), &std::fclose);
  if (!file) throw Error("Cannot open file " + path.toStdString());

  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.output_message = Quiet;
  QImage image;
  int code = 0;
  if (setjmp(errors.jump)) {
    code = errors.base.msg_code;
    jpeg_destroy_decompress(&info);
    throw Error("JPEG error #" + std::to_string(code));
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  jpeg_read_header(&info, TRUE);
  // A header can claim any size; the picture is refused before anything is made for it.
  if (static_cast<std::int64_t>(info.image_width) * info.image_height > kMaxPixels)
    ERREXIT(&info, JERR_IMAGE_TOO_BIG);
  // Decoded straight into the 32-bit layout that pixmaps use, so that turning the
  // picture into a pixmap takes it over instead of converting a copy.
  info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&info);
  const int height = rows >= 0 ? std::min(rows, static_cast<int>(info.output_height))
                               : static_cast<int>(info.output_height);
  image = QImage(static_cast<int>(info.output_width), height, QImage::Format_RGB32);
  if (image.isNull() && height > 0) ERREXIT(&info, JERR_OUT_OF_MEMORY);
  while (static_cast<int>(info.output_scanline) < height) {
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (height == static_cast<int>(info.output_height)) {
    jpeg_finish_decompress(&info);
  } else {
    jpeg_abort_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return image;
}

QImage LoadJpeg(const QString& path, int rows) {
  if (std::optional<QImage> read = TakePreloaded(QStringLiteral("jpeg"), path, rows)) return *read;
  return ReadJpeg(path, rows);
}

void PreloadJpeg(const QString& path, int rows) {
  Preload(QStringLiteral("jpeg"), path, rows, [path, rows] { return ReadJpeg(path, rows); });
}

}  // namespace mirtal
