#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "startup_report.h"

// The yardsticks' window: the menu's size, reporting once its first frame has been
// painted and then ending the program.
class ProbeWindow final : public QWidget {
 public:
  explicit ProbeWindow(const char* name) : name_(name) { setFixedSize(635, 428); }

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Paint && !reported_) {
      reported_ = true;
      QTimer::singleShot(0, this, [name = name_] {
        ReportStartup(name);
        QCoreApplication::quit();
      });
    }
    return QWidget::event(e);
  }

 private:
  const char* name_;
  bool reported_ = false;
};
