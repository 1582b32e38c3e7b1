#pragma once

#include <QWidget>

class QPainter;

namespace mirtal {

// A drawing area that leaves its painting to a handler: Paint is emitted whenever
// the area must be painted, with Canvas() drawing on it meanwhile. What the handler
// leaves undrawn shows whatever lies behind the area.
class TPaintBox final : public QWidget {
  Q_OBJECT

 public:
  explicit TPaintBox(QWidget* parent = nullptr);

  // The area's canvas; valid only while Paint runs.
  QPainter& Canvas();

 signals:
  void Paint();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPainter* canvas_ = nullptr;
};

}  // namespace mirtal
