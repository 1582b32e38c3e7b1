#include "app/site_window.h"

#include "platform/controls.h"
#include "platform/errors.h"
#include "store/ini_file.h"

mirtal::OnDemand<TForm2> Form2;

TForm2::TForm2(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Характеристика строительной площадки"));
  SetBorder(mirtal::Border::Sizeable);
  SetOuterSize(633, 447);
  move(89, 76);

  WebBrowser1 = new mirtal::TWebBrowser(this);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  WebBrowser1->setGeometry(8, 8, 609, 353);

  Button1 = mirtal::NewButton(this, QStringLiteral("Button1"), QStringLiteral("Выход"),
                              {456, 376, 145, 25});
  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

QString TForm2::PagePath() {
  return mirtal::PathText(mirtal::ProgramFolder() / "html" / "index.htm");
}

void TForm2::FormShow() { WebBrowser1->Navigate(PagePath()); }

void TForm2::Button1Click() { close(); }
