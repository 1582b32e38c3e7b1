#pragma once

#include <QByteArray>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <vector>

namespace mirtal::test {

inline void PutU16(QByteArray& b, std::uint32_t v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}

inline void PutU32(QByteArray& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}

// A BMP file with a 40-byte information header, written field by field.
struct BmpFile {
  std::int32_t width = 1;
  std::int32_t height = 1;
  int bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::vector<QRgb> palette;         // written as blue, green, red, 0
  std::vector<std::uint32_t> masks;  // written after the header (bit fields)
  QByteArray pixels;                 // the pixel data exactly as stored

  QByteArray Bytes() const {
    QByteArray info;
    PutU32(info, 40);
    PutU32(info, static_cast<std::uint32_t>(width));
    PutU32(info, static_cast<std::uint32_t>(height));
    PutU16(info, 1);
    PutU16(info, static_cast<std::uint32_t>(bits));
    PutU32(info, compression);
    PutU32(info, static_cast<std::uint32_t>(pixels.size()));
    PutU32(info, 2835);
    PutU32(info, 2835);
    PutU32(info, colorsUsed);
    PutU32(info, 0);
    for (std::uint32_t m : masks) PutU32(info, m);
    for (QRgb c : palette) {
      info.append(static_cast<char>(qBlue(c)));
      info.append(static_cast<char>(qGreen(c)));
      info.append(static_cast<char>(qRed(c)));
      info.append('\0');
    }
    QByteArray file("BM");
    const auto offset = static_cast<std::uint32_t>(14 + info.size());
    PutU32(file, offset + static_cast<std::uint32_t>(pixels.size()));
    PutU32(file, 0);
    PutU32(file, offset);
    return file + info + pixels;
  }
};

// An uncompressed 24-bit picture, rows from the bottom up, each padded to 4 bytes.
inline QByteArray Bmp24(int width, int height, const std::function<QRgb(int, int)>& colour) {
  BmpFile bmp;
  bmp.width = width;
  bmp.height = height;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const QRgb c = colour(x, y);
      bmp.pixels.append(static_cast<char>(qBlue(c)));
      bmp.pixels.append(static_cast<char>(qGreen(c)));
      bmp.pixels.append(static_cast<char>(qRed(c)));
    }
    while (bmp.pixels.size() % 4 != 0) bmp.pixels.append('\0');
  }
  return bmp.Bytes();
}

}  // namespace mirtal::test
