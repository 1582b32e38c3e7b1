// The yardstick: a Qt Widgets program showing one empty window of the menu's size.
#include <QApplication>

#include "probe_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  ProbeWindow window("minimal");
  window.show();
  return QApplication::exec();
}
