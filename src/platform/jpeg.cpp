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

std::vector<unsigned char> ReadWhole(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw Error("Cannot open file " + path);
  std::vector<unsigned char> bytes;
  unsigned char chunk[16384];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  return bytes;
}

// Decodes into `picture`, which lives outside this frame so that the jump back leaves
// it as it was, or with no picture only checks the file up to its first pixels; gives
// the decoder's error code when it fails.
std::optional<int> Decode(const std::vector<unsigned char>& bytes, int rows, RawPicture* picture) {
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
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Decoded straight into a layout that pixmaps take over instead of converting a
  // copy: one byte a pixel for a grey picture, 32 bits for a colour one.
  const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
  if (!grey) info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&info);
  if (!picture) {
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  picture->grey = grey;
  picture->width = static_cast<int>(info.output_width);
  picture->height = rows >= 0 ? std::min(rows, static_cast<int>(info.output_height))
                              : static_cast<int>(info.output_height);
  // Image rows start on 32-bit boundaries.
  picture->bytesPerLine =
      static_cast<int>((std::size_t{grey ? 1u : 4u} * info.output_width + 3) / 4 * 4);
  picture->bits.reset(
      new (std::nothrow) unsigned char[std::size_t(picture->bytesPerLine) * picture->height]);
  if (!picture->bits) ERREXIT(&info, JERR_OUT_OF_MEMORY);
  while (static_cast<int>(info.output_scanline) < picture->height) {
    JSAMPROW row = picture->bits.get() + std::size_t(picture->bytesPerLine) * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  if (picture->height == static_cast<int>(info.output_height)) {
    jpeg_finish_decompress(&info);
  } else {
    jpeg_abort_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return std::nullopt;
}

void Check(std::optional<int> code) {
  if (code) throw Error("JPEG error #" + std::to_string(*code));
}

RawPicture DecodeBytes(const std::vector<unsigned char>& bytes, int rows) {
  RawPicture picture;
  Check(Decode(bytes, rows, &picture));
  return picture;
}

}  // namespace

RawPicture DecodeJpeg(const std::string& path, int rows) {
  return DecodeBytes(ReadWhole(path), rows);
}

QImage ToImage(RawPicture picture) {
  unsigned char* bits = picture.bits.release();
  // libjpeg's extended colour spaces leave the padding byte at 0xff, so the pixels
  // are already opaque 32-bit ones.
  return QImage(
      bits, picture.width, picture.height, picture.bytesPerLine,
      picture.grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32,
      [](void* data) { delete[] static_cast<unsigned char*>(data); }, bits);
}

QPixmap ToPixmap(QImage image) {
  return QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
}

QImage LoadJpeg(const QString& path, int rows) {
  const std::string name = path.toStdString();
  if (std::optional<RawPicture> read = TakePreloaded("jpeg", name, rows))
    return ToImage(std::move(*read));
  return ToImage(DecodeJpeg(name, rows));
}

QPixmap LoadJpegPixmap(const QString& path, int rows) { return ToPixmap(LoadJpeg(path, rows)); }

JpegFile::JpegFile(const QString& path) : bytes_(ReadWhole(path.toStdString())) {
  Check(mirtal::Decode(bytes_, -1, nullptr));
}

QImage JpegFile::Decode() const { return ToImage(DecodeBytes(bytes_, -1)); }

void PreloadJpeg(const QString& path, int rows) {
  Preload("jpeg", path.toStdString(), rows,
          [name = path.toStdString(), rows] { return DecodeJpeg(name, rows); });
}

}  // namespace mirtal
