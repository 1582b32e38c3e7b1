// Renders every window of the program to PNG files, as a user would see them.
#include <QApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

#include "app/aboutbox.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/startup.h"
#include "platform/errors.h"
#include "store/ini_file.h"
#include "store/numbers.h"

namespace {

QString g_out;

void Save(QWidget* w, const QString& name) {
  QApplication::processEvents();
  const QString path = QDir(g_out).filePath(name + ".png");
  if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  std::printf("%s\n", qPrintable(path));
}

// Shows a window without modality, saves it and hides it again.
template <class Form, class Drive>
void Shot(Form* form, const QString& name, Drive drive) {
  form->Show();
  drive();
  Save(form, name);
  form->close();
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: mirtal_screens PROGRAM_FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  g_out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  mirtal::SetProgramFolder(argv[1]);
  QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
  QDir().mkpath(g_out);
  mirtal::SetDecimalSeparator(',');
  mirtal::SetErrorSink([](const QString&, const QString& text) {
    std::fprintf(stderr, "error box: %s\n", qPrintable(text));
  });

  CreateWindows();
  Shot(Form1, "main-menu", [] {});
  Shot(AboutBox, "about", [] {});
  Shot(Form2, "site", [] {});
  DestroyWindows();
  return 0;
}
