#include "isolines/paint_box.h"

#include <QPainter>

#include "core/error.h"

namespace mirtal {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

QPainter& TPaintBox::Canvas() {
  if (!canvas_) throw Error("Canvas does not allow drawing");
  return *canvas_;
}

void TPaintBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  canvas_ = &painter;
  emit Paint();
  canvas_ = nullptr;
}

}  // namespace mirtal
