#include "hazard/form6.h"

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form6"));
  setWindowTitle(QStringLiteral("Определение категории опасности"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(594, 412);
  SetCentredOnFirstShow(true);
}
