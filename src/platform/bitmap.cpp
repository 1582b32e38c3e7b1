#include "platform/bitmap.h"

#include <QByteArray>
#include <QVector>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "core/error.h"

namespace mirtal {
namespace {

constexpr const char* kNotValid = "Bitmap image is not valid";
// Run-length data can claim any size; beyond this many pixels it is not believed.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
constexpr std::int64_t kRunLengthPixels = std::int64_t{1} << 22;
constexpr std::int64_t kRunLengthPixelsPerByte = 1024;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

[[noreturn]] void NotValid() { throw Error(kNotValid); }

// The bytes of a file, or only its first ones, with the size of the whole file.
class Reader {
 public:
  explicit Reader(const QByteArray& data) : Reader(data, data.size()) {}
  Reader(const QByteArray& data, qsizetype size) : data_(data), size_(size) {}
  qsizetype Size() const { return size_; }
  bool Has(qsizetype offset, qsizetype count) const {
    return offset >= 0 && count >= 0 && offset <= Size() && count <= Size() - offset;
  }
  std::uint8_t U8(qsizetype offset) const {
    if (!Has(offset, 1) || offset >= data_.size()) NotValid();
    return static_cast<std::uint8_t>(data_[offset]);
  }
  std::uint16_t U16(qsizetype offset) const {
    return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
  }
  std::uint32_t U32(qsizetype offset) const {
    return static_cast<std::uint32_t>(U16(offset)) |
           (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
  }
  std::int32_t I32(qsizetype offset) const { return static_cast<std::int32_t>(U32(offset)); }
  const std::uint8_t* Bytes(qsizetype offset) const {
    return reinterpret_cast<const std::uint8_t*>(data_.constData()) + offset;
  }

 private:
  const QByteArray& data_;
  qsizetype size_;
};

// One colour channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(std::uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    bits = std::popcount(mask);
  }
  int Value(std::uint32_t pixel) const {
    if (bits == 0) return 0;
    const std::uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<int>(v >> (bits - 8));
    const std::uint32_t top = (1u << bits) - 1;
    return static_cast<int>((v * 255 + top / 2) / top);
  }
};

struct Header {
  int width = 0;
  int height = 0;  // rows stored top row first when negative
  int bitCount = 0;
  std::uint32_t compression = kRgb;
  qsizetype paletteOffset = 0;
  int paletteEntrySize = 4;
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  qsizetype bitsOffset = 0;
};

bool RunLength(const Header& h) { return h.compression == kRle4 || h.compression == kRle8; }

Header ReadHeader(const Reader& in) {
  if (!in.Has(0, 18) || in.U8(0) != 'B' || in.U8(1) != 'M') NotValid();
  Header h;
  const std::uint32_t offBits = in.U32(10);
  const std::uint32_t infoSize = in.U32(14);
  if (infoSize == 12) {
    h.width = in.U16(18);
    h.height = in.U16(20);
    if (in.U16(22) != 1) NotValid();
    h.bitCount = in.U16(24);
    h.paletteEntrySize = 3;
    h.paletteOffset = 14 + 12;
  } else if (infoSize >= 40) {
    if (!in.Has(14, infoSize)) NotValid();
    h.width = in.I32(18);
    h.height = in.I32(22);
    if (in.U16(26) != 1) NotValid();
    h.bitCount = in.U16(28);
    h.compression = in.U32(30);
    h.colorsUsed = in.U32(46);
    h.paletteOffset = 14 + static_cast<qsizetype>(infoSize);
    if (h.compression == kBitFields) {
      const qsizetype at = infoSize >= 52 ? 54 : h.paletteOffset;
      for (int k = 0; k < 3; ++k) h.masks[k] = in.U32(at + 4 * k);
      if (infoSize < 52) h.paletteOffset += 12;
    }
  } else {
    NotValid();
  }
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) NotValid();
  switch (h.bitCount) {
    case 1:
    case 24:
      if (h.compression != kRgb) NotValid();
      break;
    case 4:
      if (h.compression != kRgb && h.compression != kRle4) NotValid();
      break;
    case 8:
      if (h.compression != kRgb && h.compression != kRle8) NotValid();
      break;
    case 16:
    case 32:
      if (h.compression != kRgb && h.compression != kBitFields) NotValid();
      break;
    default:
      NotValid();
  }
  // Run-length rows always run from the bottom up.
  if (RunLength(h) && h.height < 0) NotValid();
  if (static_cast<std::int64_t>(h.width) * std::abs(h.height) > kMaxPixels) NotValid();
  h.bitsOffset = static_cast<qsizetype>(offBits);
  return h;
}

QVector<QRgb> ReadPalette(const Reader& in, Header& h) {
  QVector<QRgb> palette;
  if (h.bitCount > 8) return palette;
  const qsizetype full = qsizetype{1} << h.bitCount;
  const qsizetype count =
      h.colorsUsed == 0 || h.colorsUsed > static_cast<std::uint32_t>(full) ? full : h.colorsUsed;
  if (!in.Has(h.paletteOffset, count * h.paletteEntrySize)) NotValid();
  for (qsizetype k = 0; k < count; ++k) {
    const qsizetype at = h.paletteOffset + k * h.paletteEntrySize;
    palette.append(qRgb(in.U8(at + 2), in.U8(at + 1), in.U8(at)));
  }
  // Indices past the colour table show black.
  palette.resize(full, qRgb(0, 0, 0));
  if (h.bitsOffset == 0) h.bitsOffset = h.paletteOffset + count * h.paletteEntrySize;
  return palette;
}

qsizetype Stride(const Header& h) {
  return (static_cast<qsizetype>(h.width) * h.bitCount + 31) / 32 * 4;
}

void ReadUncompressed(const Reader& in, const Header& h, const QVector<QRgb>& palette,
                      QImage& image) {
  const int rows = std::abs(h.height);
  const qsizetype stride = Stride(h);
  Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
  if (h.compression == kRgb && h.bitCount == 16) {
    red = Channel(0x7C00);
    green = Channel(0x03E0);
    blue = Channel(0x001F);
  } else if (h.compression == kRgb && h.bitCount == 32) {
    red = Channel(0xFF0000);
    green = Channel(0x00FF00);
    blue = Channel(0x0000FF);
  }
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* src = in.Bytes(h.bitsOffset + stride * r);
    const int y = h.height > 0 ? rows - 1 - r : r;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < h.width; ++x) {
      switch (h.bitCount) {
        case 1:
          line[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1];
          break;
        case 4:
          line[x] = palette[(src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
          break;
        case 8:
          line[x] = palette[src[x]];
          break;
        case 24:
          line[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        case 16: {
          const std::uint32_t p = src[2 * x] | (src[2 * x + 1] << 8);
          line[x] = qRgb(red.Value(p), green.Value(p), blue.Value(p));
          break;
        }
        case 32: {
          const std::uint32_t p = static_cast<std::uint32_t>(src[4 * x]) | (src[4 * x + 1] << 8) |
                                  (src[4 * x + 2] << 16) |
                                  (static_cast<std::uint32_t>(src[4 * x + 3]) << 24);
          line[x] = qRgb(red.Value(p), green.Value(p), blue.Value(p));
          break;
        }
      }
    }
  }
}

// The pixel data lies in the file, or the picture is refused before it is made.
void CheckPixelData(const Reader& in, const Header& h) {
  if (RunLength(h)) {
    if (!in.Has(h.bitsOffset, 0)) NotValid();
    // Runs paint at most 255 pixels in two bytes, and line ends, jumps and the end
    // mark leave whole rows in colour 0: a picture is believed up to a generous
    // multiple of its data, and at any size up to 2048 x 2048.
    const std::int64_t bytes = in.Size() - h.bitsOffset;
    const std::int64_t pixels = static_cast<std::int64_t>(h.width) * h.height;
    if (pixels > std::max(kRunLengthPixels, bytes * kRunLengthPixelsPerByte)) NotValid();
    return;
  }
  const qsizetype rowBytes = (static_cast<qsizetype>(h.width) * h.bitCount + 7) / 8;
  // The padding of the last row may be missing.
  if (!in.Has(h.bitsOffset, Stride(h) * (std::abs(h.height) - 1) + rowBytes)) NotValid();
}

// Whatever the runs say, only the declared pixels are written: a row's pixels past
// its end and rows past the top are dropped.
void ReadRunLength(const Reader& in, const Header& h, const QVector<QRgb>& palette, QImage& image) {
  image.fill(palette[0]);
  const bool four = h.compression == kRle4;
  int x = 0;  // never beyond the width
  int y = h.height - 1;
  const auto nibble = [four](int k, int b) { return four ? (k % 2 == 0 ? b >> 4 : b & 0x0F) : b; };
  qsizetype at = h.bitsOffset;
  while (true) {
    const int count = in.U8(at);
    const int value = in.U8(at + 1);
    at += 2;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (count > 0) {
      const int n = std::min(count, h.width - x);
      for (int k = 0; k < n; ++k) line[x++] = palette[nibble(k, value)];
    } else if (value == 0) {
      x = 0;
      --y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      x = std::min(h.width, x + in.U8(at));
      y -= in.U8(at + 1);
      at += 2;
    } else {
      const qsizetype bytes = four ? (value + 1) / 2 : value;
      if (!in.Has(at, bytes)) NotValid();
      const int n = std::min(value, h.width - x);
      for (int k = 0; k < n; ++k) line[x++] = palette[nibble(k, in.U8(at + (four ? k / 2 : k)))];
      at += (bytes + 1) / 2 * 2;
    }
    if (y < 0) break;
  }
}

// The header and the colour table, from a file's first bytes or all of them.
Header ReadLayout(const Reader& in, QVector<QRgb>& palette) {
  Header h = ReadHeader(in);
  palette = ReadPalette(in, h);
  if (h.bitsOffset == 0) h.bitsOffset = h.paletteOffset;
  CheckPixelData(in, h);
  return h;
}

QImage Decode(const QByteArray& data) {
  const Reader in(data);
  QVector<QRgb> palette;
  const Header h = ReadLayout(in, palette);
  QImage image(h.width, std::abs(h.height), QImage::Format_RGB32);
  if (image.isNull()) NotValid();
  if (RunLength(h)) {
    ReadRunLength(in, h, palette, image);
  } else {
    ReadUncompressed(in, h, palette, image);
  }
  return image;
}

// How far into a file its header and colour table can reach: the file header, the
// info header, three masks and at most 256 colours of four bytes.
qsizetype HeadBytes(const QByteArray& start) {
  if (start.size() < 18) return start.size();
  return 14 + qsizetype{Reader(start).U32(14)} + 12 + 256 * 4;
}

// Read with the C library, which start-up already has at work, rather than with Qt's
// file classes, whose code a header of a few bytes would page in; a folder does not open.
File Open(const QString& path) {
  File file = OpenToRead(PathFromUtf8(path.toStdString()));
  if (!file) throw Error("Cannot open file " + path.toStdString());
  // Unbuffered, so that the pixels read later are the file's, not a buffer's copy.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

qint64 SizeOf(std::FILE* file) {
  const std::optional<std::int64_t> size = FileSize(file);
  if (!size) NotValid();
  return *size;
}

// `count` bytes from `offset` on, fewer where the file ends.
QByteArray Read(std::FILE* file, qint64 offset, qint64 count) {
  QByteArray bytes(std::max<qint64>(0, count), Qt::Uninitialized);
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) NotValid();
  bytes.resize(static_cast<qsizetype>(std::fread(bytes.data(), 1, bytes.size(), file)));
  if (std::ferror(file)) NotValid();
  return bytes;
}

QByteArray ReadAll(std::FILE* file) { return Read(file, 0, SizeOf(file)); }

}  // namespace

QImage LoadBitmap(const QString& path) { return Decode(ReadAll(Open(path).get())); }

BitmapFile::BitmapFile(const QString& path) : file_(Open(path)) {
  const qint64 size = SizeOf(file_.get());
  QByteArray head = Read(file_.get(), 0, std::min<qint64>(size, 18));
  head += Read(file_.get(), head.size(), std::min<qint64>(size, HeadBytes(head)) - head.size());
  QVector<QRgb> palette;
  const Header h = ReadLayout(Reader(head, size), palette);
  // Whether runs are valid is known only by reading them all, so they are read now.
  if (RunLength(h)) decoded_ = Decode();
}

BitmapFile::~BitmapFile() = default;

QImage BitmapFile::Decode() {
  if (!file_) return std::move(decoded_);
  const File file = std::move(file_);
  return mirtal::Decode(ReadAll(file.get()));
}

}  // namespace mirtal
