// Prints the decimal separator that the program reads from the regional setting.
#include <QCoreApplication>

#include <cstdio>

#include "platform/locale.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  std::printf("separator=[%c]\n", mirtal::SystemDecimalSeparator());
  return 0;
}
