#include <QApplication>

#include "app/form1.h"
#include "app/startup.h"
#include "platform/locale.h"
#include "store/ini_file.h"
#include "store/numbers.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  mirtal::SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());
  mirtal::SetDecimalSeparator(mirtal::SystemDecimalSeparator());

  CreateWindows();
  Form1->Show();
  const int code = QApplication::exec();
  DestroyWindows();
  return code;
}
