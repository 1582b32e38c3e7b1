#pragma once

#include <QLabel>

namespace mirtal {

// A label that reports clicks and the pointer entering and leaving it.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void Click();
  void MouseEnter();
  void MouseLeave();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

}  // namespace mirtal
