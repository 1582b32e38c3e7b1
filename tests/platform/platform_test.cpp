#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/form.h"
#include "platform/jpeg.h"
#include "platform/preload.h"
#include "platform/string_grid.h"
#include "store/error.h"
#include "support/qtest_extra.h"

namespace {

QString Failure(const std::function<void()>& load) {
  return QString::fromStdString(mirtal::test::ThrownMessage<mirtal::Error>(load));
}

}  // namespace

class PlatformTest : public QObject {
  Q_OBJECT

 private slots:
  void gridKeepsACellBeyondItsSizeUntilItGrows() {
    mirtal::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(10);
    grid.SetCell(4, 0, QStringLiteral("     КОП"));
    QCOMPARE(grid.ColCount(), 4);
    QCOMPARE(grid.Cell(4, 0), QStringLiteral("     КОП"));
    grid.SetColCount(5);
    QCOMPARE(grid.Cell(4, 0), QStringLiteral("     КОП"));
    QCOMPARE(grid.item(0, 4)->text(), QStringLiteral("     КОП"));
  }

  void gridCellsAreNotEditableAndShowTheirFullTextAsTooltip() {
    mirtal::TStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetCell(0, 1, QStringLiteral("абразивно-металлическая пыль"));
    QVERIFY(!(grid.item(1, 0)->flags() & Qt::ItemIsEditable));
    QCOMPARE(grid.item(1, 0)->toolTip(), QStringLiteral("абразивно-металлическая пыль"));
  }

  void newColumnsTakeTheDefaultWidth() {
    mirtal::TStringGrid grid;
    grid.SetDefaultColWidth(80);
    grid.SetColCount(4);
    grid.SetColWidth(0, 160);
    grid.SetColCount(5);
    QCOMPARE(grid.ColWidth(0), 160);
    QCOMPARE(grid.ColWidth(4), 80);
  }

  // Ctrl+C and the context menu copy every cell, not the current one alone; a cell
  // beyond the grid's size is not shown and is not copied.
  void gridCopiesAsTabSeparatedText_data() {
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("Ctrl+C") << true;
    QTest::newRow("context menu") << false;
  }
  void gridCopiesAsTabSeparatedText() {
    QFETCH(bool, byKeys);
    mirtal::TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetCell(0, 0, QStringLiteral("     ПДК"));
    grid.SetCell(1, 0, QStringLiteral("Риск"));
    grid.SetCell(0, 1, QStringLiteral("0,15"));
    grid.SetCell(2, 1, QStringLiteral("1,5E-5"));
    grid.SetCell(1, 2, QStringLiteral("a\tb\nc"));
    grid.SetCell(3, 0, QStringLiteral("beyond"));
    grid.setCurrentCell(1, 1);
    QGuiApplication::clipboard()->clear();
    if (byKeys) {
      QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    } else {
      QCOMPARE(grid.contextMenuPolicy(), Qt::ActionsContextMenu);
      QCOMPARE(grid.actions(), QList<QAction*>{grid.CopyAction()});
      QCOMPARE(grid.CopyAction()->text(), QStringLiteral("Копировать таблицу"));
      grid.CopyAction()->trigger();
    }
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("     ПДК\tРиск\t\n0,15\t\t1,5E-5\n\ta b c\t\n"));
  }

  // A right click on the cells opens a menu with the one item; choosing it copies.
  void rightClickOffersCopyTable() {
    mirtal::TStringGrid grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetCell(1, 1, QStringLiteral("0,467"));
    grid.resize(200, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QGuiApplication::clipboard()->clear();
    QStringList items;
    QTimer::singleShot(0, &grid, [&items] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) items << action->text();
      if (!menu->actions().isEmpty()) menu->actions().front()->trigger();
      menu->close();
    });
    const QPoint at(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &event);
    QCOMPARE(items, QStringList{QStringLiteral("Копировать таблицу")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("\t\n\t0,467\n"));
  }

  void gridStartsAtItsFirstFreeCellAndNeverSelectsAHeading() {
    mirtal::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(9);
    QCOMPARE(grid.currentRow(), 1);
    QCOMPARE(grid.currentColumn(), 1);
    QVERIFY(grid.selectedItems().isEmpty());
    QVERIFY(!(grid.item(0, 2)->flags() & Qt::ItemIsSelectable));
    QVERIFY(!(grid.item(3, 0)->flags() & Qt::ItemIsSelectable));
    QVERIFY(grid.item(3, 2)->flags() & Qt::ItemIsSelectable);
  }

  // A picture read ahead is taken once, with the failure of its read raised on the
  // taker's side; the next load of it reads the file again.
  void preloadedPicturesAreTakenOnceAndFailLikeALoad() {
    const std::string menu = MIRTAL_SOURCE_DIR "/data/menu.jpg";
    const std::string missing = MIRTAL_SOURCE_DIR "/data/no-such.jpg";
    int reads = 0;
    mirtal::Preload("test", menu, 5, [&reads, menu] {
      ++reads;
      return mirtal::DecodeJpeg(menu, 5);
    });
    mirtal::Preload("test", missing, -1, [missing] { return mirtal::DecodeJpeg(missing); });
    mirtal::RunPreloads([] {}).wait();
    std::optional<mirtal::RawPicture> first = mirtal::TakePreloaded("test", menu, 5);
    QVERIFY(first);
    QCOMPARE(mirtal::ToImage(std::move(*first)),
             mirtal::LoadJpeg(QString::fromStdString(menu)).copy(0, 0, 650, 5));
    QCOMPARE(reads, 1);
    QVERIFY(!mirtal::TakePreloaded("test", menu, 5));
    QVERIFY(!mirtal::TakePreloaded("test", menu, 6));
    QCOMPARE_THROW_MSG(mirtal::TakePreloaded("test", missing, -1), std::exception,
                       QStringLiteral("Cannot open file ") + QString::fromStdString(missing));
    QVERIFY(!mirtal::TakePreloaded("test", missing, -1));
  }

  void jpegDecodesOnlyTheRowsAskedFor() {
    const QString path = QStringLiteral(MIRTAL_SOURCE_DIR "/data/menu.jpg");
    const QImage whole = mirtal::LoadJpeg(path);
    QCOMPARE(whole.size(), QSize(650, 500));
    const QImage top = mirtal::LoadJpeg(path, 428);
    QCOMPARE(top.size(), QSize(650, 428));
    QCOMPARE(top, whole.copy(0, 0, 650, 428));
    QCOMPARE(mirtal::LoadJpeg(path, 900).size(), QSize(650, 500));
  }

  // Qt's own reader is a second opinion on both shipped pictures: the grey menu
  // texture stays one byte a pixel, also as the pixmap the menu shows, and the
  // colour emblem comes as 32-bit pixels.
  void jpegPicturesMatchQtsReaderInTheirOwnFormat_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("menu texture") << "menu.jpg" << int(QImage::Format_Grayscale8);
    QTest::newRow("emblem") << "emblem.jpg" << int(QImage::Format_RGB32);
  }
  void jpegPicturesMatchQtsReaderInTheirOwnFormat() {
    QFETCH(QString, name);
    QFETCH(int, format);
    const QString path = QStringLiteral(MIRTAL_SOURCE_DIR "/data/") + name;
    const QImage image = mirtal::LoadJpeg(path);
    QCOMPARE(int(image.format()), format);
    QImageReader reader(path, "jpeg");
    const QImage other = reader.read().convertToFormat(image.format());
    QVERIFY2(!other.isNull(), qPrintable(reader.errorString()));
    QVERIFY(image == other);
    QVERIFY(mirtal::LoadJpegPixmap(path).toImage() == image);
  }

  // A file checked for later decoding fails at once as a load of it would, and is
  // then decoded from the bytes it read, whatever became of the file.
  void jpegFileFailsWhenCheckedAsALoadFails_data() {
    QFile menu(QStringLiteral(MIRTAL_SOURCE_DIR "/data/menu.jpg"));
    QVERIFY(menu.open(QIODevice::ReadOnly));
    const QByteArray whole = menu.readAll();
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("present");
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("not a JPEG") << QByteArray("GIF89a, not a JPEG") << true;
    QTest::newRow("start marker alone") << QByteArray("\xFF\xD8", 2) << true;
    QTest::newRow("cut inside the header") << whole.left(95) << true;
  }
  void jpegFileFailsWhenCheckedAsALoadFails() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, present);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    if (present) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    const QString failure = Failure([&] { mirtal::LoadJpeg(path); });
    QVERIFY(failure.startsWith(present ? "JPEG error #" : "Cannot open file "));
    QCOMPARE(Failure([&] { mirtal::JpegFile{path}; }), failure);
  }

  void jpegFileDecodesTheBytesItChecked() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emblem.jpg"));
    QVERIFY(QFile::copy(QStringLiteral(MIRTAL_SOURCE_DIR "/data/emblem.jpg"), path));
    const QImage loaded = mirtal::LoadJpeg(path);
    const mirtal::JpegFile checked(path);
    QVERIFY(QFile::remove(path));
    QVERIFY(checked.Decode() == loaded);
  }

  // A small picture whose header claims another size: nothing is made for a picture
  // past 2^26 pixels, and it fails the way a broken picture fails.
  void jpegRefusesAClaimedSizeBeyondTheBound_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("failure");
    const QString tooBig = QStringLiteral("JPEG error #41");
    QTest::newRow("65500 x 65500") << 65500 << 65500 << -1 << tooBig;
    QTest::newRow("20000 x 20000") << 20000 << 20000 << -1 << tooBig;
    QTest::newRow("58468 x 11869, top rows only") << 58468 << 11869 << 428 << tooBig;
    QTest::newRow("one pixel past the bound") << 8193 << 8192 << -1 << tooBig;
    QTest::newRow("65500 pixels a side but within the bound") << 1 << 65500 << -1 << QString();
  }
  void jpegRefusesAClaimedSizeBeyondTheBound() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rows);
    QFETCH(QString, failure);
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(qRgb(200, 100, 50));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(small.save(&buffer, "JPG"));
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    QVERIFY(frame > 0);
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emblem.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QString message;
    QImage image;
    try {
      image = mirtal::LoadJpeg(path, rows);
    } catch (const mirtal::Error& e) {
      message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, failure);
    if (failure.isEmpty()) QCOMPARE(image.size(), QSize(width, height));
  }
};

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
