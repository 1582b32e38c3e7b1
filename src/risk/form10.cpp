#include "risk/form10.h"

TForm10* Form10 = nullptr;

TForm10::TForm10(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form10"));
  setWindowTitle(QStringLiteral("Диаграмма влияния вредных веществ на здоровье человека"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(529, 409);
  SetCentredOnFirstShow(true);
}
