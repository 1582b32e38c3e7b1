#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

#include "core/error.h"
#include "platform/edit.h"
#include "platform/form.h"
#include "platform/jpeg.h"
#include "platform/locale.h"
#include "platform/preload.h"
#include "platform/string_grid.h"
#include "store/ini_file.h"
#include "support/progressive_jpeg.h"
#include "support/qtest_extra.h"
#include "support/thrown_message.h"

namespace {

QString Failure(const std::function<void()>& load) {
  return QString::fromStdString(mirtal::test::ThrownMessage<mirtal::Error>(load));
}

const QString kLoaded = QString::fromLatin1(mirtal::test::kNothingThrown);
const QString kTooBig = QStringLiteral("JPEG error #41");

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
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

  // The program's texts, the same one again included, put the cursor at the start;
  // the user's keys move it and select as usual.
  void editShowsTheProgramsTextsFromTheirStart() {
    mirtal::TEdit edit;
    edit.resize(60, 21);
    edit.show();
    edit.setText(QStringLiteral("0,00833333333333333"));
    QCOMPARE(edit.cursorPosition(), 0);
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Left);
    QCOMPARE(edit.cursorPosition(), 18);
    edit.setText(QStringLiteral("0,00833333333333333"));
    QCOMPARE(edit.cursorPosition(), 0);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.selectedText(), edit.text());
    QCOMPARE(edit.cursorPosition(), 19);
    QTest::keyClicks(&edit, QStringLiteral("12"));
    QCOMPARE(edit.text(), QStringLiteral("12"));
    QCOMPARE(edit.cursorPosition(), 2);
    edit.clear();
    edit.insert(QStringLiteral("abc"));
    QCOMPARE(edit.cursorPosition(), 0);
  }

  // A text longer than its cell is cut at the cell's edge, not shortened with an
  // ellipsis: the narrow cell shows what a wide one shows of the same text.
  void gridCutsALongTextAtTheCellsEdge() {
    mirtal::TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(3);
    grid.SetColWidth(1, 64);
    grid.SetColWidth(2, 200);
    const QString figure = QStringLiteral("0,0333333333333333");
    grid.SetCell(1, 2, figure);
    grid.SetCell(2, 2, figure);
    grid.resize(300, 100);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QRect narrow = grid.visualRect(grid.model()->index(2, 1));
    const QRect wide = grid.visualRect(grid.model()->index(2, 2));
    QVERIFY(grid.fontMetrics().horizontalAdvance(figure) > narrow.width());
    const QImage shown = grid.viewport()->grab().toImage();
    QCOMPARE(shown.copy(narrow), shown.copy(wide.adjusted(0, 0, narrow.width() - wide.width(), 0)));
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

  // A file may have 1000 scans, and no more than make 2^30 pixels in all; past that
  // it fails as a picture too big does, checked, decoded whole or only at the top.
  void jpegRefusesScansPastTheBound_data() {
    using mirtal::test::WithLastScanRepeated;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("failure");
    const QByteArray colour = mirtal::test::ProgressiveJpeg(QSize(16, 16));
    QVERIFY(!colour.isEmpty());
    const QSize small(16, 16);
    QTest::newRow("its own 10 scans") << colour << small << kLoaded;
    QTest::newRow("1000 scans") << WithLastScanRepeated(colour, 990) << small << kLoaded;
    QTest::newRow("1001 scans") << WithLastScanRepeated(colour, 991) << small << kTooBig;
    QTest::newRow("last scan 1000 times more") << WithLastScanRepeated(colour, 1000) << small
                                               << kTooBig;
    QTest::newRow("last scan 10000 times more") << WithLastScanRepeated(colour, 10000) << small
                                                << kTooBig;
    // A grey picture has 6 scans of its own.
    const QSize wide(4096, 2048);
    const QByteArray grey =
        mirtal::test::ClaimingSize(mirtal::test::ProgressiveJpeg(small, true), wide);
    QTest::newRow("4096 x 2048 in 128 scans") << WithLastScanRepeated(grey, 122) << wide << kLoaded;
    QTest::newRow("4096 x 2048 in 129 scans") << WithLastScanRepeated(grey, 123) << wide << kTooBig;
  }
  void jpegRefusesScansPastTheBound() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emblem.jpg"));
    WriteFile(path, bytes);
    QCOMPARE(Failure([&] { mirtal::JpegFile{path}; }), failure);
    QImage image;
    QCOMPARE(Failure([&] { image = mirtal::LoadJpeg(path); }), failure);
    QCOMPARE(Failure([&] { mirtal::LoadJpeg(path, 5); }), failure);
    if (failure == kLoaded) QCOMPARE(image.size(), size);
  }

  // The decoder stops at the first scan past the bound: a fault further on is never
  // reached, where the same fault among fewer scans is. The check decodes no scan, so
  // that fault shows only when the picture is decoded.
  void jpegStopsAtTheFirstScanPastTheBound_data() {
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("broken");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<QString>("decoded");
    const QString unknownMarker = QStringLiteral("JPEG error #68");  // libjpeg's JERR_UNKNOWN_MARKER
    QTest::newRow("scan 5011 of 10010 broken") << 10000 << 5000 << kTooBig << kTooBig;
    QTest::newRow("scan 61 of 110 broken") << 100 << 50 << kLoaded << unknownMarker;
  }
  void jpegStopsAtTheFirstScanPastTheBound() {
    QFETCH(int, times);
    QFETCH(int, broken);
    QFETCH(QString, checked);
    QFETCH(QString, decoded);
    const QByteArray colour = mirtal::test::ProgressiveJpeg(QSize(16, 16));
    QByteArray bytes = mirtal::test::WithLastScanRepeated(colour, times);
    // The repeated scan's start-of-scan marker becomes one libjpeg does not know.
    const qsizetype scan = (bytes.size() - colour.size()) / times;
    const qsizetype marker = colour.size() - 2 + broken * scan;
    QCOMPARE(bytes.mid(marker, 2), QByteArray("\xFF\xDA", 2));
    bytes[marker + 1] = '\x02';
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emblem.jpg"));
    WriteFile(path, bytes);
    QCOMPARE(Failure([&] { mirtal::LoadJpeg(path); }), decoded);
    std::unique_ptr<mirtal::JpegFile> file;
    QCOMPARE(Failure([&] { file = std::make_unique<mirtal::JpegFile>(path); }), checked);
    if (file) QCOMPARE(Failure([&] { file->Decode(); }), decoded);
  }

  // A progressive picture, checked without its scans, decodes as Qt's reader has it.
  void jpegDecodesAProgressivePictureAsQtsReader() {
    const QImage emblem = mirtal::LoadJpeg(QStringLiteral(MIRTAL_SOURCE_DIR "/data/emblem.jpg"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emblem.jpg"));
    WriteFile(path, mirtal::test::ProgressiveJpeg(emblem));
    QImageReader reader(path, "jpeg");
    const QImage other = reader.read().convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!other.isNull(), qPrintable(reader.errorString()));
    QVERIFY(mirtal::LoadJpeg(path) == other);
    QVERIFY(mirtal::JpegFile(path).Decode() == other);
  }

  // Qt's own file chooser, as the summary's report opens it where the system offers
  // none of its own, speaks Russian as the windows do.
  void fileChooserSpeaksRussian() {
#ifdef _WIN32
    // The Windows edition reads Qt's texts from translations/ beside the program.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("translations")));
    QVERIFY(QFile::copy(QStringLiteral(MIRTAL_QT_TRANSLATIONS "/qtbase_ru.qm"),
                        folder.filePath(QStringLiteral("translations/qtbase_ru.qm"))));
    mirtal::SetProgramFolder(folder.path().toStdWString());
#endif
    QTranslator* translator = mirtal::InstallQtTranslation();
#ifdef _WIN32
    mirtal::SetProgramFolder(".");
#endif
    QVERIFY(translator);
    QFileDialog chooser;
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    const auto* buttons = chooser.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    const QString save = buttons->button(QDialogButtonBox::Save)->text();
    const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QCOMPARE(save, QStringLiteral("&Сохранить"));
    QCOMPARE(cancel, QStringLiteral("Отмена"));
  }
};

QTEST_MAIN(PlatformTest)
#include "platform_test.moc"
