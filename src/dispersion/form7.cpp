#include "dispersion/form7.h"

TForm7* Form7 = nullptr;

TForm7::TForm7(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form7"));
  setWindowTitle(QStringLiteral("Приземная концентрация"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(645, 457);
  move(89, 77);
}
