/*
 * Checks the bitmap loader by building small BMP files in memory, writing them to a temporary
 * folder and reading them back from there. Each data function fills a table of rows, and Qt Test
 * runs the slot of the same name without "_data" once per row. Pictures are read along two paths,
 * LoadBitmap in one call and BitmapFile followed by Decode, and the tests require both to agree on
 * pixels and on error messages. The last test reads a real picture from the source tree instead of
 * a built one.
 */
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "core/error.h"
#include "platform/bitmap.h"
#include "support/bmp_writer.h"
#include "support/qt_files.h"
#include "support/thrown_message.h"

using mirtal::test::BmpFile;
using mirtal::test::PutU16;
using mirtal::test::PutU32;

namespace {

const QRgb kA = qRgb(10, 20, 30);
const QRgb kB = qRgb(200, 100, 50);
const QRgb kC = qRgb(1, 2, 3);
const QRgb kD = qRgb(255, 255, 255);
const QRgb kE = qRgb(0, 0, 0);
const QRgb kF = qRgb(90, 180, 250);

// BMP stores a 24-bit pixel as blue, green, red, so kA (10, 20, 30) becomes the bytes 30, 20, 10.
// No row padding is added; callers append it with Raw.
QByteArray Bgr(std::initializer_list<QRgb> colours) {
  QByteArray b;
  for (QRgb c : colours) {
    b.append(static_cast<char>(qBlue(c)));
    b.append(static_cast<char>(qGreen(c)));
    b.append(static_cast<char>(qRed(c)));
  }
  return b;
}

QByteArray Raw(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int v : bytes) b.append(static_cast<char>(v));
  return b;
}

// Rows are listed from the top down, unlike the usual order in the file. QImage leaves new pixels
// uninitialised, so every row must list exactly width colours or the comparison reads garbage.
QImage Rows(int width, std::initializer_list<std::initializer_list<QRgb>> rows) {
  QImage image(width, static_cast<int>(rows.size()), QImage::Format_RGB32);
  int y = 0;
  for (const auto& row : rows) {
    int x = 0;
    for (QRgb c : row) image.setPixel(x++, y, c);
    ++y;
  }
  return image;
}

// The table holds three colours, so index 0 is kA, 1 is kB and 2 is kC; the run-length rows below
// are read with this mapping.
BmpFile Palette8(std::int32_t width, std::int32_t height, std::uint32_t compression,
                 QByteArray pixels) {
  BmpFile bmp;
  bmp.width = width;
  bmp.height = height;
  bmp.bits = 8;
  bmp.compression = compression;
  bmp.colorsUsed = 3;
  bmp.palette = {kA, kB, kC};
  bmp.pixels = std::move(pixels);
  return bmp;
}

// Three pixels take 9 bytes and rows are padded to a multiple of 4, hence three zeros after each.
// With a positive height the first stored row, kA kB kC, is the bottom one. Many rejected files
// are this one with a single thing spoiled.
BmpFile Valid24() {
  BmpFile bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.pixels = Bgr({kA, kB, kC}) + Raw({0, 0, 0}) + Bgr({kD, kE, kF}) + Raw({0, 0, 0});
  return bmp;
}

class BitmapTest : public QObject {
  Q_OBJECT

 private:
  // Shared by all tests and removed with the object. Tests reuse file names and overwrite them,
  // but nothing may write none.bmp, which cannotOpen needs to be absent.
  QTemporaryDir dir_;

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    mirtal::test::WriteFile(path, bytes);
    return path;
  }

  static QString Failure(const QString& path) {
    return QString::fromStdString(
        mirtal::test::ThrownMessage<mirtal::Error>([&] { mirtal::LoadBitmap(path); }));
  }

  // The same file only checked, as start-up checks the backdrop.
  static QString CheckFailure(const QString& path) {
    // The braces matter: with parentheses the statement would be parsed as declaring a variable
    // named path, not as opening the file.
    return QString::fromStdString(
        mirtal::test::ThrownMessage<mirtal::Error>([&] { mirtal::BitmapFile{path}; }));
  }

 private slots:
  void loads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("expected");

    QTest::newRow("24 bits, bottom row first, rows padded")
        << Valid24().Bytes() << Rows(3, {{kD, kE, kF}, {kA, kB, kC}});
    {
      BmpFile bmp = Valid24();
      bmp.height = -2;
      QTest::newRow("24 bits, top row first")
          << bmp.Bytes() << Rows(3, {{kA, kB, kC}, {kD, kE, kF}});
    }
    {
      BmpFile bmp = Valid24();
      bmp.height = 1;
      // Only the padding of the final row may be missing: all 9 colour bytes are here.
      bmp.pixels = Bgr({kA, kB, kC});
      QTest::newRow("24 bits, last row without its padding")
          << bmp.Bytes() << Rows(3, {{kA, kB, kC}});
    }
    {
      BmpFile bmp;
      bmp.width = 2;
      bmp.bits = 32;
      bmp.pixels = Raw({30, 20, 10, 0, 50, 100, 200, 0x80});
      QTest::newRow("32 bits, the fourth byte ignored") << bmp.Bytes() << Rows(2, {{kA, kB}});
    }
    {
      BmpFile bmp;
      bmp.width = 3;
      bmp.bits = 16;
      // Little-endian words 0x7FFF, 0x001F and 0x4210. The last has 16 in each five-bit channel,
      // which widens to 132 out of 255. Two zero bytes pad the 6-byte row to 8.
      bmp.pixels = Raw({0xFF, 0x7F, 0x1F, 0x00, 0x10, 0x42, 0, 0});
      QTest::newRow("16 bits, five a channel")
          << bmp.Bytes() << Rows(3, {{qRgb(255, 255, 255), qRgb(0, 0, 255), qRgb(132, 132, 132)}});
    }
    {
      BmpFile bmp;
      bmp.width = 3;
      bmp.bits = 16;
      bmp.compression = 3;
      bmp.masks = {0xF800, 0x07E0, 0x001F};
      // The third word is 0x0020, the lowest of green's six bits, which widens to 4; treating
      // green as five bits would give another value.
      bmp.pixels = Raw({0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0, 0});
      QTest::newRow("16 bits, bit fields 5-6-5")
          << bmp.Bytes() << Rows(3, {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 4, 0)}});
    }
    {
      BmpFile bmp;
      bmp.width = 2;
      bmp.bits = 32;
      bmp.compression = 3;
      // The red mask covers the lowest byte, so here the pixel bytes run red, green, blue.
      bmp.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
      bmp.pixels = Raw({10, 20, 30, 0, 200, 100, 50, 0});
      QTest::newRow("32 bits, bit fields in another order") << bmp.Bytes() << Rows(2, {{kA, kB}});
    }
    QTest::newRow("8 bits, index past the colour table shows black")
        << Palette8(4, 1, 0, Raw({2, 0, 1, 5})).Bytes() << Rows(4, {{kC, kA, kB, kE}});
    {
      BmpFile bmp;
      bmp.width = 3;
      bmp.bits = 4;
      bmp.palette.assign(16, kD);
      bmp.palette[1] = kA;
      bmp.palette[2] = kB;
      bmp.palette[3] = kC;
      // The high half of a byte is the left pixel: 0x21 gives indices 2 and 1, and 0x30 gives 3
      // and an unused half.
      bmp.pixels = Raw({0x21, 0x30, 0, 0});
      QTest::newRow("4 bits") << bmp.Bytes() << Rows(3, {{kB, kA, kC}});
    }
    {
      BmpFile bmp;
      bmp.width = 10;
      bmp.bits = 1;
      bmp.palette = {kE, kD};
      // The highest bit is the leftmost pixel. 0xA0 is 10100000, and only the top two bits of 0xC0
      // fall within the width of 10.
      bmp.pixels = Raw({0xA0, 0xC0, 0, 0});
      QTest::newRow("1 bit") << bmp.Bytes() << Rows(10, {{kD, kE, kD, kE, kE, kE, kE, kE, kD, kD}});
    }
    // A pair is a count and an index: 4, 1 fills the bottom row with kB. 0, 0 ends the line; 0, 3
    // introduces three literal indices plus a byte to keep the length even; 0, 1 ends the picture.
    QTest::newRow("8 bits run-length")
        << Palette8(4, 2, 1, Raw({4, 1, 0, 0, 0, 3, 0, 1, 2, 0, 1, 2, 0, 1})).Bytes()
        << Rows(4, {{kA, kB, kC, kC}, {kB, kB, kB, kB}});
    // 0, 2, 1, 1 moves one pixel right and one row up, so the run of two lands at the right of the
    // top row.
    QTest::newRow("8 bits run-length with a jump, skipped pixels of colour 0")
        << Palette8(3, 2, 1, Raw({0, 2, 1, 1, 2, 2, 0, 1})).Bytes()
        << Rows(3, {{kA, kC, kC}, {kA, kA, kA}});
    {
      BmpFile bmp;
      bmp.width = 7;
      bmp.bits = 4;
      bmp.compression = 2;
      bmp.palette.assign(16, kE);
      bmp.palette[1] = kA;
      bmp.palette[2] = kB;
      bmp.palette[3] = kC;
      // A run alternates the two halves of its byte, so 4, 0x12 gives 1, 2, 1, 2. The three
      // literal indices fill two bytes, already even, so no padding follows.
      bmp.pixels = Raw({4, 0x12, 0, 3, 0x31, 0x20, 0, 1});
      QTest::newRow("4 bits run-length") << bmp.Bytes() << Rows(7, {{kA, kB, kA, kB, kC, kA, kB}});
    }
    // The literal indices 1, 2, 0 fall wholly outside the row, yet they and their padding byte
    // must still be consumed, or the end of line after them would be misread.
    QTest::newRow("8 bits run-length, pixels past the row end dropped, end of line or not")
        << Palette8(2, 2, 1, Raw({5, 1, 0, 3, 1, 2, 0, 0, 0, 0, 0, 1})).Bytes()
        << Rows(2, {{kA, kA}, {kB, kB}});
    QTest::newRow("8 bits run-length, jumps past the row end and the top are dropped")
        << Palette8(2, 2, 1, Raw({1, 1, 0, 2, 200, 0, 3, 2, 0, 2, 0, 255, 1, 2, 0, 1})).Bytes()
        << Rows(2, {{kA, kA}, {kB, kA}});
    // Over two thousand million pixels of runs into one pixel and no end of line.
    QTest::newRow("8 bits run-length, 2^31 pixels of runs into one pixel")
        << Palette8(1, 1, 1, Raw({255, 1}).repeated(8421524) + Raw({0, 1})).Bytes()
        << Rows(1, {{kB}});
    QTest::newRow("8 bits run-length ending early, the rest of colour 0")
        << Palette8(3, 2, 1, Raw({1, 2, 0, 1})).Bytes() << Rows(3, {{kA, kA, kA}, {kC, kA, kA}});
    {
      BmpFile bmp;
      bmp.width = 3;
      bmp.bits = 4;
      bmp.compression = 2;
      bmp.palette.assign(16, kE);
      bmp.palette[1] = kA;
      bmp.palette[2] = kB;
      // Five literal indices need three bytes, so a fourth pads them; a reader that skips the
      // wrong amount misses the end marker.
      bmp.pixels = Raw({255, 0x12, 0, 5, 0x21, 0x21, 0x20, 0, 0, 1});
      QTest::newRow("4 bits run-length, runs past the row end dropped")
          << bmp.Bytes() << Rows(3, {{kA, kB, kA}});
    }
    {
      // Built by hand: a 14-byte file header, then a 12-byte one whose width and height are
      // 16-bit. Pixels start at 26, and the single pixel takes 3 bytes plus 1 of padding.
      QByteArray core("BM");
      PutU32(core, 14 + 12 + 4);
      PutU32(core, 0);
      PutU32(core, 14 + 12);
      PutU32(core, 12);
      PutU16(core, 1);
      PutU16(core, 1);
      PutU16(core, 1);
      PutU16(core, 24);
      core += Bgr({kF}) + Raw({0});
      QTest::newRow("old 12-byte header") << core << Rows(1, {{kF}});
    }
  }

  void loads() {
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, expected);
    const QString path = Write(QStringLiteral("picture.bmp"), bytes);
    const QImage image = mirtal::LoadBitmap(path);
    QVERIFY(mirtal::BitmapFile(path).Decode() == image);
    // Sizes are compared first so that the loop never asks expected for a pixel outside it.
    QCOMPARE(image.size(), expected.size());
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        QCOMPARE(QColor(image.pixel(x, y)), QColor(expected.pixel(x, y)));
      }
    }
  }

  void rejects_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text") << QByteArray("not a picture at all\n");
    QByteArray wrongSignature = Valid24().Bytes();
    wrongSignature[0] = 'M';
    wrongSignature[1] = 'B';
    QTest::newRow("wrong signature") << wrongSignature;
    QTest::newRow("cut inside the header") << Valid24().Bytes().left(30);
    BmpFile zeroWidth = Valid24();
    zeroWidth.width = 0;
    QTest::newRow("zero width") << zeroWidth.Bytes();
    BmpFile zeroHeight = Valid24();
    zeroHeight.height = 0;
    QTest::newRow("zero height") << zeroHeight.Bytes();
    BmpFile oddBits = Valid24();
    oddBits.bits = 7;
    QTest::newRow("seven bits a pixel") << oddBits.Bytes();
    BmpFile jpeg = Valid24();
    jpeg.compression = 4;
    QTest::newRow("JPEG inside") << jpeg.Bytes();
    BmpFile cut = Valid24();
    // Removes the 3 padding bytes and one colour byte, leaving 20 of the 21 needed. Dropping just
    // 3 would match the accepted case without final padding.
    cut.pixels.chop(4);
    QTest::newRow("pixel data cut short") << cut.Bytes();
    BmpFile noPalette = Palette8(4, 1, 0, Raw({0, 1, 2, 0}));
    // Zero means the full 256 colours for 8 bits, far more than the three written.
    noPalette.colorsUsed = 0;
    QTest::newRow("colour table cut short") << noPalette.Bytes();
    QTest::newRow("run-length from the top down") << Palette8(4, -1, 1, Raw({4, 1, 0, 1})).Bytes();
    // The data stops after a count of 2, with no index to go with it.
    QTest::newRow("run-length data cut short") << Palette8(4, 2, 1, Raw({4, 1, 0, 0, 2})).Bytes();
    // The runs themselves end properly at once, so it is the mismatch between 67108864 pixels and
    // 1002 bytes of data that has to cause the refusal.
    QTest::newRow("run-length picture far larger than its data")
        << Palette8(8192, 8192, 1, Raw({0, 1}) + QByteArray(1000, '\0')).Bytes();
    QByteArray planes = Valid24().Bytes();
    // Byte 26 is the low byte of the plane count: 14 bytes of file header, then size, width and
    // height of 4 bytes each.
    planes[26] = 2;
    QTest::newRow("two planes") << planes;
    QByteArray shortHeader = Valid24().Bytes();
    shortHeader[14] = 20;
    QTest::newRow("unknown header size") << shortHeader;
  }

  void rejects() {
    QFETCH(QByteArray, bytes);
    const QString path = Write(QStringLiteral("bad.bmp"), bytes);
    QCOMPARE(Failure(path), QStringLiteral("Bitmap image is not valid"));
    QCOMPARE(CheckFailure(path), QStringLiteral("Bitmap image is not valid"));
  }

  // A checked file is read when its picture is asked for, from the file it opened, so
  // what changed in between shows; run-length data, whose validity lies in its runs,
  // was read at the check.
  void checkedFileIsReadWhenAskedFor_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QImage>("expected");
    BmpFile changed = Valid24();
    changed.pixels = Bgr({kF, kE, kD}) + Raw({0, 0, 0}) + Bgr({kC, kB, kA}) + Raw({0, 0, 0});
    QTest::newRow("uncompressed") << Valid24().Bytes() << changed.Bytes()
                                  << Rows(3, {{kC, kB, kA}, {kF, kE, kD}});
    QTest::newRow("run-length") << Palette8(2, 1, 1, Raw({2, 1, 0, 1})).Bytes()
                                << Palette8(2, 1, 1, Raw({2, 2, 0, 1})).Bytes()
                                << Rows(2, {{kB, kB}});
    // A null expected image marks the row where Decode must throw although the earlier check
    // passed.
    QTest::newRow("cut short since") << Valid24().Bytes() << Valid24().Bytes().left(60) << QImage();
  }
  void checkedFileIsReadWhenAskedFor() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QImage, expected);
    const QString path = Write(QStringLiteral("later.bmp"), before);
    mirtal::BitmapFile checked(path);
    Write(QStringLiteral("later.bmp"), after);
    if (expected.isNull()) {
      QVERIFY_THROWS_EXCEPTION(mirtal::Error, checked.Decode());
      return;
    }
    QVERIFY(checked.Decode() == expected);
  }

  void cannotOpen() {
    QCOMPARE(Failure(dir_.filePath(QStringLiteral("none.bmp"))),
             QStringLiteral("Cannot open file ") + dir_.filePath(QStringLiteral("none.bmp")));
    QCOMPARE(CheckFailure(dir_.filePath(QStringLiteral("none.bmp"))),
             Failure(dir_.filePath(QStringLiteral("none.bmp"))));
    // A folder must be reported like a missing file, not as an invalid picture.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.bmp")));
    QCOMPARE(Failure(dir_.filePath(QStringLiteral("folder.bmp"))),
             QStringLiteral("Cannot open file ") + dir_.filePath(QStringLiteral("folder.bmp")));
    QCOMPARE(CheckFailure(dir_.filePath(QStringLiteral("folder.bmp"))),
             Failure(dir_.filePath(QStringLiteral("folder.bmp"))));
  }

  // Qt's own reader serves as a second opinion on the shipped backdrop.
  void shippedBackdrop() {
    const QString path = QStringLiteral(MIRTAL_SOURCE_DIR "/data/1.bmp");
    const QImage image = mirtal::LoadBitmap(path);
    QCOMPARE(image.size(), QSize(524, 457));
    // QImage equality also compares the pixel format, so Qt's result is converted to RGB32 first.
    const QImage other = QImage(path, "BMP").convertToFormat(QImage::Format_RGB32);
    QCOMPARE(other.size(), image.size());
    QVERIFY(image == other);
  }
};

}  // namespace

// The moc output is included below because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_MAIN(BitmapTest)
#include "bitmap_test.moc"
