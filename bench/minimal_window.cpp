// The yardstick: a Qt Widgets program showing one empty window of the menu's size.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "startup_probe.h"

namespace {

class Window final : public QWidget {
 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      QTimer::singleShot(0, this, [] {
        ReportStartup("minimal");
        QCoreApplication::quit();
      });
    }
    return QWidget::event(e);
  }

 private:
  bool reported_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  Window window;
  window.setFixedSize(635, 428);
  window.show();
  return QApplication::exec();
}
