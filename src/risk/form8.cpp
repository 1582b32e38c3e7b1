#include "risk/form8.h"

TForm8* Form8 = nullptr;

TForm8::TForm8(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form8"));
  setWindowTitle(QStringLiteral("Риск, наносимый здоровью человека"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(706, 367);
  SetCentredOnFirstShow(true);
}
