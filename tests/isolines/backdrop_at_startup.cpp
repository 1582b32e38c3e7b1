// Runs the program's own start-up in a working folder laid out as the argument says
// ("shipped", "missing", "folder", "not-a-bitmap", "oversized"), with a recorder in
// place of the error box, and checks what the user meets: the error box of the
// isoline backdrop once, before the main menu appears; then the menu; then, opened
// from the menu's "Изолинии", the isoline picture (the curves, or only the centre star when the
// backdrop failed). Prints one line per failed check and exits non-zero on any.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/startup.h"
#include "isolines/isolines_window.h"
#include "platform/errors.h"
#include "support/bmp_writer.h"
#include "support/isoline_picture.h"
#include "support/qt_files.h"

using mirtal::test::kGreen;
using mirtal::test::kRed;
using mirtal::test::kWhite;
using mirtal::test::kYellow;
using mirtal::test::StarPixels;

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAIL: %s\n", what.c_str());
}

struct Box {
  QString text;
  bool menuVisible = false;
};

void CheckPicture(const QImage& area, bool curves) {
  Check(area.size() == QSize(524, 457), "the drawing area is 524 x 457");
  for (const QPoint& p : StarPixels()) Check(area.pixelColor(p) == kRed, "the star is red");
  if (curves) {
    // Points of levels 1, 7 and 12, far from the other curves.
    Check(area.pixelColor(290, 230) == kRed, "level 1 is red");
    Check(area.pixelColor(430, 342) == kYellow, "level 7 is yellow");
    Check(area.pixelColor(467, 61) == kGreen, "level 12 is green");
    return;
  }
  QSet<QPoint> drawn;
  bool onlyRed = true;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) {
      const QColor c = area.pixelColor(x, y);
      if (c == kWhite) continue;
      onlyRed = onlyRed && c == kRed;
      drawn << QPoint(x, y);
    }
  }
  Check(onlyRed, "without a backdrop nothing but the red star is drawn");
  Check(drawn == StarPixels(), "without a backdrop the blank picture shows the star alone");
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string kind = argc > 1 ? argv[1] : "shipped";
  QTemporaryDir work;
  if (!work.isValid()) return 2;
  const QString backdrop = work.filePath(QStringLiteral("1.bmp"));
  QString expected;
  if (kind == "shipped") {
    if (!QFile::copy(QStringLiteral(MIRTAL_SOURCE_DIR "/data/1.bmp"), backdrop)) return 2;
  } else if (kind == "missing") {
    expected = QStringLiteral("Cannot open file 1.bmp.");
  } else if (kind == "folder") {
    if (!QDir(work.path()).mkdir(QStringLiteral("1.bmp"))) return 2;
    expected = QStringLiteral("Cannot open file 1.bmp.");
  } else if (kind == "not-a-bitmap") {
    QFile file(backdrop);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write("GIF89a\x01\x00\x01\x00, not a bitmap");
    file.close();
    expected = QStringLiteral("Bitmap image is not valid.");
  } else if (kind == "oversized") {
    // A run-length header of 8192 x 8192 pixels over a kilobyte of runs.
    mirtal::test::BmpFile bmp;
    bmp.width = 8192;
    bmp.height = 8192;
    bmp.bits = 8;
    bmp.compression = 1;
    bmp.colorsUsed = 1;
    bmp.palette = {qRgb(255, 255, 255)};
    bmp.pixels = QByteArray(1022, '\0') + QByteArray("\0\1", 2);
    mirtal::test::WriteFile(backdrop, bmp.Bytes());
    expected = QStringLiteral("Bitmap image is not valid.");
  } else {
    std::printf("unknown case %s\n", kind.c_str());
    return 2;
  }
  QDir::setCurrent(work.path());

  std::vector<Box> boxes;
  mirtal::SetErrorSink([&boxes](const QString&, const QString& text) {
    boxes.push_back({text, Form1 != nullptr && Form1->isVisible()});
  });

  bool menuPainted = false;
  const int code = RunProgram(argc, argv, [&](QWidget* menu) {
    menuPainted = true;
    Check(menu == Form1 && menu->isVisible(), "the main menu is shown after start-up");
    if (expected.isEmpty()) {
      Check(boxes.empty(), "a good backdrop raises no error box");
    } else {
      Check(boxes.size() == 1,
            "the backdrop's error box comes once, not " + std::to_string(boxes.size()) + " times");
      if (!boxes.empty()) {
        Check(boxes[0].text == expected, "the box says \"" + expected.toStdString() + "\", not \"" +
                                             boxes[0].text.toStdString() + "\"");
        Check(!boxes[0].menuVisible, "the box comes before the main menu is shown");
      }
    }
    // Open the picture from the menu as the user does; look at it while it is up.
    QTimer::singleShot(0, Form9, [&] {
      Check(Form9->isVisible() && Form9->isModal(), "the menu opens the picture modally");
      CheckPicture(Form9->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32),
                   expected.isEmpty());
      Form9->Button1->click();
    });
    Form1->Label7Click();
    Check(!Form9->isVisible(), "\"Выход\" closes the picture");
    Check(boxes.size() == (expected.isEmpty() ? 0u : 1u), "painting raises no further box");
    Form1->Label9Click();
  });
  Check(code == 0, "the program ends normally");
  Check(menuPainted, "the main menu is painted");
  std::printf("%s: %s\n", kind.c_str(), failures == 0 ? "all checks passed" : "checks failed");
  return failures == 0 ? 0 : 1;
}
