// The yardstick with text: the minimal window with the main menu's ten captions, in
// their fonts, colours and places, and nothing else: no picture, no other window. The
// font configuration is read on a thread while the display connection is made, as the
// program does. What it takes beyond the minimal window is the price of the text alone
// (the font configuration, three font engines, the glyphs), which no program showing
// this menu can go below.
#include <QApplication>
#include <QLabel>

#include <thread>

#include <fontconfig/fontconfig.h>

#include "platform/controls.h"
#include "platform/fonts.h"
#include "probe_window.h"

int main(int argc, char* argv[]) {
  // fontconfig is all this thread touches; Qt's first object is made on the main thread.
  std::thread fonts([] { FcInit(); });
  QApplication app(argc, argv);
  fonts.join();
  ProbeWindow window("captions");
  // The menu's fonts and colours, as the program asks for them.
  const QFont menu = mirtal::VclFont(QStringLiteral("MS Sans Serif"), 18);
  const QFont about = mirtal::VclFont(QStringLiteral("Times New Roman"), 12, true);
  const QFont exit = mirtal::VclFont(QStringLiteral("MS Sans Serif"), 18, true);
  const QColor maroon = mirtal::kMaroon;
  const QColor navy = mirtal::kNavy;
  const struct {
    const char16_t* text;
    int left;
    int top;
    const QFont& font;
    QColor colour;
  } captions[] = {
      {u"О программе", 8, 8, about, Qt::black},
      {u"Характеристика строительной площадки", 64, 24, menu, maroon},
      {u"Расчет источников выделения ЗВ", 120, 72, menu, maroon},
      {u"Расчет КОП", 256, 120, menu, maroon},
      {u"Расчет экономического ущерба", 136, 168, menu, maroon},
      {u"Приземная концентрация ЗВ", 152, 216, menu, maroon},
      {u"Расчет риска здоровью человека", 120, 264, menu, maroon},
      {u"Изолинии", 272, 312, menu, maroon},
      {u"Итоговая таблица", 224, 360, menu, maroon},
      {u"Выход", 544, 392, exit, navy},
  };
  for (const auto& caption : captions) {
    auto* label = new QLabel(QString::fromUtf16(caption.text), &window);
    label->setFont(caption.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, caption.colour);
    label->setPalette(palette);
    label->move(caption.left, caption.top);
    label->adjustSize();
  }
  window.show();
  return QApplication::exec();
}
