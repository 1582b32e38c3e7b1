// The program itself, ending as soon as its main menu has been painted once.
#include <QCoreApplication>
#include <QWidget>

#include "app/startup.h"
#include "startup_report.h"

int main(int argc, char* argv[]) {
  return RunProgram(argc, argv, [](QWidget*) {
    ReportStartup("mirtal");
    QCoreApplication::quit();
  });
}
