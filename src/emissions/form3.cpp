#include "emissions/form3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Расчет источников выделения ЗВ"));
  SetBorder(mirtal::Border::Single);
  SetClientSize(629, 430);
  SetCentredOnFirstShow(true);
}
