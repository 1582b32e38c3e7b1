#include "isolines/form9.h"

TForm9* Form9 = nullptr;

TForm9::TForm9(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form9"));
  setWindowTitle(QStringLiteral("Изолинии"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(538, 504);
  SetCentredOnFirstShow(true);
}
