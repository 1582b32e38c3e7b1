#include "damage/form5.h"

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form5"));
  setWindowTitle(QStringLiteral("Расчет ущерба"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(749, 420);
  SetCentredOnFirstShow(true);
}
