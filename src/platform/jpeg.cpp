#include "platform/jpeg.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/error.h"
#include "core/file.h"
#include "core/shared_library.h"
#include "platform/jpeg_decoder.h"
#include "platform/preload.h"
#include "store/ini_file.h"

namespace mirtal {
namespace {

// `path` is UTF-8.
std::vector<unsigned char> ReadWhole(const std::string& path) {
  const File file = OpenToRead(PathFromUtf8(path));
  if (!file) throw Error("Cannot open file " + path);
  std::vector<unsigned char> bytes;
  unsigned char chunk[16384];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  return bytes;
}

// The decoder module lies beside the executable; a program run from the build tree
// finds it where it was built. It is let go as soon as the picture is done.
int Decode(const std::vector<unsigned char>& bytes, int rows, RawPicture* picture) {
#if defined(MIRTAL_JPEG_LINKED)
  // Linked in, as the fuzz targets have it: instrumented code cannot be let go.
  return MirtalDecodeJpeg(bytes, rows, picture);
#else
  std::string problem;
  for (const std::filesystem::path& path :
       {ProgramFolder() / MIRTAL_JPEG_MODULE_NAME, PathFromUtf8(MIRTAL_JPEG_MODULE)}) {
    const SharedLibrary module(path);
    if (const auto decode = reinterpret_cast<DecodeJpegEntry>(module.Symbol(kDecodeJpegEntry)))
      return decode(bytes, rows, picture);
    if (problem.empty()) problem = module.Problem();
  }
  throw Error("Cannot load the JPEG decoder: " + problem);
#endif
}

void Check(int code) {
  if (code != 0) throw Error("JPEG error #" + std::to_string(code));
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

namespace {

RawPicture ReadAndCheck(const std::string& path) {
  RawPicture checked;
  checked.file = ReadWhole(path);
  Check(Decode(checked.file, -1, nullptr));
  return checked;
}

}  // namespace

JpegFile::JpegFile(const QString& path) {
  const std::string name = path.toStdString();
  if (std::optional<RawPicture> read = TakePreloaded("jpeg file", name, -1)) {
    bytes_ = std::move(read->file);
  } else {
    bytes_ = ReadAndCheck(name).file;
  }
}

QImage JpegFile::Decode() const { return ToImage(DecodeBytes(bytes_, -1)); }

void PreloadJpeg(const QString& path, int rows) {
  Preload("jpeg", path.toStdString(), rows,
          [name = path.toStdString(), rows] { return DecodeJpeg(name, rows); });
}

void PreloadJpegFile(const QString& path) {
  Preload("jpeg file", path.toStdString(), -1,
          [name = path.toStdString()] { return ReadAndCheck(name); });
}

}  // namespace mirtal
