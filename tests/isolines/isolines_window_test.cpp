/*
 * Drives TForm9 with Qt Test and judges it by its widgets' geometry, the errors it reports and
 * single pixels of what it paints. The form reads 1.bmp from the working directory while it is
 * constructed, so each test first settles that directory, then starts an ErrorRecorder, then makes
 * the form; in another order the file or its error would be missed. Pixels come from grabs of
 * PaintBox1, whose coordinates match those of form.Picture(), or from a grab of the whole form,
 * where the area's offset is added.
 */
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "isolines/isolines_window.h"
#include "map/map_window.h"
#include "support/bmp_writer.h"
#include "support/isoline_picture.h"
#include "support/qt_files.h"
#include "support/window_test_support.h"

using mirtal::test::CurrentFolder;
using mirtal::test::kGreen;
using mirtal::test::kRed;
using mirtal::test::kWhite;
using mirtal::test::kYellow;
using mirtal::test::StarPixels;

namespace {

// The window looks up its backdrop in the working directory, so each test window
// is created inside a folder of its own.
class WorkingFolder {
 public:
  QString FilePath(const QString& name) const { return dir_.filePath(name); }

 private:
  // Declared before current_, which is initialised from its path; on destruction current_ goes
  // first, while the folder still exists.
  QTemporaryDir dir_;
  CurrentFolder current_{dir_.path()};
};

class IsolinesWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs init before each test function and each data row, and drops this setting when
  // that run ends, so it has to be made anew.
  void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

  void layout() {
    WorkingFolder folder;
    // The folder is empty, so the constructor reports a missing 1.bmp; the recorder takes that
    // message, which this test leaves unchecked.
    mirtal::test::ErrorRecorder errors;
    TForm9 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Изолинии"));
    QCOMPARE(form.size(), QSize(538, 504));
    QCOMPARE(form.Shape1->geometry(), QRect(3, 2, 534, 465));
    // The area leaves 5 pixels of Shape1 free at the left and right (8 - 3, 537 - 532) and 4 above
    // and below (6 - 2, 467 - 463).
    QCOMPARE(form.PaintBox1->geometry(), QRect(8, 6, 524, 457));
    QCOMPARE(form.Button1->geometry(), QRect(384, 472, 145, 25));
    QCOMPARE(form.Button1->text(), QStringLiteral("Выход"));
    // The computed map's button stands left of "Выход" in its row, of its size.
    QCOMPARE(form.Button2->geometry(), QRect(231, 472, 145, 25));
    QCOMPARE(form.Button2->text(), QStringLiteral("Расчётная карта…"));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Button1->click();
    QVERIFY(!form.isVisible());
  }

  void opensTheComputedMap() {
    mirtal::test::ProgramFolder program;
    CurrentFolder inProgram(program.Path());
    mirtal::test::ErrorRecorder errors;
    TForm9 form;
    form.SetMapWindowMaker([] { return std::make_unique<mirtal::MapWindow>(); });
    form.Show();
    QVERIFY(!form.MapForm());
    bool shown = false;
    // The click on Button2 does not return while the map is open, so the check is queued
    // beforehand and runs from the event loop once the map is up. It also closes the map, which is
    // what lets the click return. The cast holds because the maker above produces a MapWindow.
    QTimer::singleShot(0, &form, [&] {
      shown = form.MapForm() && form.MapForm()->isVisible();
      static_cast<mirtal::MapWindow*>(form.MapForm())->CloseButton->click();
    });
    form.Button2->click();  // returns once the map is closed
    inProgram.Restore();
    QVERIFY(shown);
    QCOMPARE(form.MapForm()->windowTitle(), QStringLiteral("Карта приземных концентраций"));
    QVERIFY(form.isVisible());
    QVERIFY(errors.Messages().isEmpty());
  }

  void paintsTheSamePictureEveryTime() {
    mirtal::test::ProgramFolder program;
    CurrentFolder inProgram(program.Path());
    mirtal::test::ErrorRecorder errors;
    auto form = std::make_unique<TForm9>();
    inProgram.Restore();
    QVERIFY(errors.Messages().isEmpty());
    // Held by value: a QImage detaches when its shared data is written to, so this keeps the
    // picture as it was before the first paint.
    const QImage backdrop = form->Picture();
    QCOMPARE(backdrop.size(), QSize(524, 457));

    // QImage's == is false for images of different formats, so both grabs are brought to RGB32
    // before they are compared with each other and with the stored picture.
    const QImage first = form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage afterFirst = form->Picture();
    const QImage second = form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(first.size(), QSize(524, 457));
    QVERIFY(first == second);
    QVERIFY(afterFirst == form->Picture());
    QVERIFY(first == afterFirst);
    QVERIFY(errors.Messages().isEmpty());

    // Points of levels 1, 7, 12 and 16 far from every other curve.
    QCOMPARE(first.pixelColor(290, 230), kRed);
    QCOMPARE(first.pixelColor(430, 342), kYellow);
    QCOMPARE(first.pixelColor(467, 61), kGreen);
    QCOMPARE(first.pixelColor(40, 16), kGreen);
    for (const QPoint& p : StarPixels()) QCOMPARE(first.pixelColor(p), kRed);
    // The strokes stop one short of their ends.
    for (const QPoint p :
         {QPoint(262, 223), QPoint(267, 218), QPoint(266, 222), QPoint(258, 222)}) {
      // From the centre (262, 218) these ends lie 5 below, 5 to the right, and 4 by 4 along both
      // lower diagonals; they must keep the backdrop's colour.
      QCOMPARE(first.pixelColor(p), backdrop.pixelColor(p));
    }
  }

  // Left of the centre the row of the centre crosses fifteen levels, outermost first
  // (level 16 passes left of the picture): green 1 pixel wide, yellow 2, red 3.
  void levelsCrossTheCentreRowWithTheirPens() {
    mirtal::test::ProgramFolder program;
    CurrentFolder inProgram(program.Path());
    mirtal::test::ErrorRecorder errors;
    auto form = std::make_unique<TForm9>();
    inProgram.Restore();
    const QImage area = form->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QPair<QColor, int>> runs;
    // The scan ends at x = 257, before the star, whose red would otherwise join the list as one
    // more level.
    for (int x = 0; x < 258; ++x) {
      const QColor c = area.pixelColor(x, 218);
      if (c != kRed && c != kYellow && c != kGreen) continue;
      // A run grows only if the pixel just to the left has the same colour. Without that test two
      // green curves at, say, x = 10 and x = 30 would merge into one run of 2 instead of two runs
      // of 1. At x = 0 the list is still empty, so x - 1 is not read.
      if (!runs.isEmpty() && runs.back().first == c && area.pixelColor(x - 1, 218) == c) {
        ++runs.back().second;
      } else {
        runs.append({c, 1});
      }
    }
    // From the outside in: levels 15 to 12 green, 11 to 7 yellow, 6 to 1 red, which makes 4 + 5 +
    // 6 = 15 runs.
    QList<QPair<QColor, int>> expected;
    for (int k = 0; k < 4; ++k) expected.append({kGreen, 1});
    for (int k = 0; k < 5; ++k) expected.append({kYellow, 2});
    for (int k = 0; k < 6; ++k) expected.append({kRed, 3});
    QCOMPARE(runs, expected);
    QVERIFY(errors.Messages().isEmpty());
  }

  // The backdrop's errors show as the window is made, before anything else; one that
  // was whole then but is cut short before the window is first shown shows there.
  void failsAtStartUp_data() {
    // A null array stands for "none": null bytes create no file and a null later leaves the file
    // alone. An empty file therefore needs an array that is empty but not null.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("later");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QByteArray() << false << QByteArray()
                             << QStringLiteral("Cannot open file 1.bmp.");
    QTest::newRow("a folder of that name")
        << QByteArray() << true << QByteArray() << QStringLiteral("Cannot open file 1.bmp.");
    QTest::newRow("not a bitmap") << QByteArray("GIF89a, not a bitmap") << false << QByteArray()
                                  << QStringLiteral("Bitmap image is not valid.");
    QTest::newRow("empty file") << QByteArray("") << false << QByteArray()
                                << QStringLiteral("Bitmap image is not valid.");
    // A plain 24-bit bitmap has 54 bytes of headers, so the first 60 bytes still promise 524 by
    // 457 pixels but hold only two.
    const QByteArray whole = mirtal::test::Bmp24(524, 457, [](int, int) { return qRgb(9, 9, 9); });
    QTest::newRow("cut short after the window was made")
        << whole << false << whole.left(60) << QStringLiteral("Bitmap image is not valid.");
  }

  void failsAtStartUp() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folder);
    QFETCH(QByteArray, later);
    QFETCH(QString, message);
    WorkingFolder work;
    if (folder) {
      // The relative name resolves inside work's folder, which is already the working directory
      // here.
      QVERIFY(QDir().mkdir(QStringLiteral("1.bmp")));
    } else if (!bytes.isNull()) {
      mirtal::test::WriteFile(work.FilePath(QStringLiteral("1.bmp")), bytes);
    }
    mirtal::test::ErrorRecorder errors;
    TForm9 form;
    if (later.isNull()) {
      QCOMPARE(errors.Messages(), QStringList{message});
    } else {
      QCOMPARE(errors.Messages(), QStringList());
      mirtal::test::WriteFile(work.FilePath(QStringLiteral("1.bmp")), later);
    }

    // Showing the form must bring the count to exactly one message: an error reported by the
    // constructor is not repeated, and a file cut short since then is reported now.
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(errors.Messages(), QStringList{message});
    // No curves: a blank picture of the area's size with the star alone.
    QCOMPARE(form.Picture().size(), QSize(524, 457));
    const QImage first = form.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage second = form.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(first == second);
    const QImage& picture = form.Picture();
    // Gathering every pixel that is not white and comparing whole sets catches both a missing star
    // pixel and a stray one.
    QSet<QPoint> drawn;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QColor c = picture.pixelColor(x, y);
        if (c == kWhite) continue;
        QCOMPARE(c, kRed);
        drawn << QPoint(x, y);
      }
    }
    QCOMPARE(drawn, StarPixels());
    QCOMPARE(errors.Messages(), QStringList{message});
  }

  void smallerBackdropClipsTheCurves() {
    WorkingFolder work;
    const QColor paper(200, 210, 220);
    mirtal::test::WriteFile(work.FilePath(QStringLiteral("1.bmp")),
                            mirtal::test::Bmp24(120, 90, [&](int, int) { return paper.rgb(); }));
    mirtal::test::ErrorRecorder errors;
    TForm9 form;
    QVERIFY(errors.Messages().isEmpty());
    // The picture takes the backdrop's size, not that of the 524 by 457 area, so curves beyond 120
    // by 90 have nothing to be drawn on.
    QCOMPARE(form.Picture().size(), QSize(120, 90));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The whole form is grabbed to see what surrounds the small picture, so a point of the area is
    // found at (8 + x, 6 + y). The centre and the level 1 point (290, 230), red on a full
    // backdrop, lie outside the picture and stay white.
    const QImage window = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Level 16 crosses the small picture; beyond it the white rectangle shows.
    QCOMPARE(window.pixelColor(8 + 40, 6 + 16), kGreen);
    QCOMPARE(window.pixelColor(8 + 5, 6 + 5), paper);
    QCOMPARE(window.pixelColor(8 + 262, 6 + 218), kWhite);
    QCOMPARE(window.pixelColor(8 + 290, 6 + 230), kWhite);
    QCOMPARE(window.pixelColor(3, 2), QColor(0, 0, 0));
  }
};

}  // namespace

// Supplies main with a QApplication; the moc output is included below because the Q_OBJECT class
// is defined in a .cpp.
QTEST_MAIN(IsolinesWindowTest)
#include "isolines_window_test.moc"
