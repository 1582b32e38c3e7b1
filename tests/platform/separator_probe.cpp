// Prints the decimal separator that the program reads from the regional setting;
// given the expected one, also ends with 1 when it differs (a program run under Wine
// gives no output back).
#include <QCoreApplication>

#include <cstdio>

#include "platform/locale.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const char separator = mirtal::SystemDecimalSeparator();
  std::printf("separator=[%c]\n", separator);
  return argc > 1 && argv[1][0] != separator ? 1 : 0;
}
