#include "platform/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/preload.h"
#include "store/error.h"

namespace mirtal {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void OnError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(manager->jump, 1);
}

void Quiet(j_common_ptr) {}

// Decodes into `picture`, which lives outside this frame so that the jump back leaves
// it as it was; gives the decoder's error code when it fails.
std::optional<int> Decode(FILE* file, int rows, RawPicture& picture) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = OnError;
  errors.base.output_message = Quiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return errors.base.msg_code;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Decoded straight into the 32-bit layout that pixmaps use, so that turning the
  // picture into a pixmap takes it over instead of converting a copy.
  info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&info);
  picture.width = static_cast<int>(info.output_width);
  picture.height = rows >= 0 ? std::min(rows, static_cast<int>(info.output_height))
                             : static_cast<int>(info.output_height);
  const std::size_t stride = std::size_t{4} * info.output_width;
  picture.bits.reset(new (std::nothrow) unsigned char[stride * picture.height]);
  if (!picture.bits) ERREXIT(&info, JERR_OUT_OF_MEMORY);
  while (static_cast<int>(info.output_scanline) < picture.height) {
    JSAMPROW row = picture.bits.get() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (picture.height == static_cast<int>(info.output_height)) {
    jpeg_finish_decompress(&info);
  } else {
    jpeg_abort_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return std::nullopt;
}

}  // namespace

RawPicture DecodeJpeg(const std::string& path, int rows) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw Error("Cannot open file " + path);
  RawPicture picture;
  if (const std::optional<int> code = Decode(file.get(), rows, picture))
    throw Error("JPEG error #" + std::to_string(*code));
  return picture;
}

QImage ToImage(RawPicture picture) {
  unsigned char* bits = picture.bits.release();
  // libjpeg's extended colour spaces leave the padding byte at 0xff, so the pixels
  // are already opaque 32-bit ones.
  return QImage(
      bits, picture.width, picture.height, 4 * picture.width, QImage::Format_RGB32,
      [](void* data) { delete[] static_cast<unsigned char*>(data); }, bits);
}

QImage LoadJpeg(const QString& path, int rows) {
  const std::string name = path.toStdString();
  if (std::optional<RawPicture> read = TakePreloaded("jpeg", name, rows))
    return ToImage(std::move(*read));
  return ToImage(DecodeJpeg(name, rows));
}

void PreloadJpeg(const QString& path, int rows) {
  Preload("jpeg", path.toStdString(), rows,
          [name = path.toStdString(), rows] { return DecodeJpeg(name, rows); });
}

}  // namespace mirtal
