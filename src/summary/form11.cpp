#include "summary/form11.h"

TForm11* Form11 = nullptr;

TForm11::TForm11(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form11"));
  setWindowTitle(QStringLiteral("Итоговая таблица"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(735, 382);
  SetCentredOnFirstShow(true);
}
