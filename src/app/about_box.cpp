#include "app/about_box.h"

#include <QKeyEvent>

#include "platform/errors.h"
#include "platform/jpeg.h"
#include "platform/program_folder.h"
#include "store/ini_file.h"

TAboutBox* AboutBox = nullptr;

namespace {

QString EmblemPath() { return mirtal::PathText(mirtal::ProgramFolder() / "emblem.jpg"); }

}  // namespace

void TAboutBox::PreloadPicture() { mirtal::PreloadJpeg(EmblemPath()); }

TAboutBox::TAboutBox(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("О программе"));
  SetBorder(mirtal::Border::Dialog);
  SetClientSize(298, 213);
  SetCentredOnFirstShow(true);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 8, 281, 161);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 100, 100);
  ProgramIcon->setScaledContents(true);
  mirtal::Guarded(
      [this] { ProgramIcon->setPixmap(QPixmap::fromImage(mirtal::LoadJpeg(EmblemPath()))); });

  Version = new QLabel(QStringLiteral("Версия1.2"), Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Version->move(160, 16);
  Version->adjustSize();

  Credit1 = new QLabel(QStringLiteral("Расчет выбросов строительной площадки"), Panel1);
  Credit1->setObjectName(QStringLiteral("Credit1"));
  Credit1->setGeometry(8, 120, 161, 33);
  Credit1->setWordWrap(true);

  Credit2 = new QLabel(QStringLiteral("Экология строительства"), Panel1);
  Credit2->setObjectName(QStringLiteral("Credit2"));
  Credit2->setGeometry(128, 48, 121, 33);
  Credit2->setWordWrap(true);
  Credit2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  Credit3 = new QLabel(QStringLiteral("Мирталь, 2026"), Panel1);
  Credit3->setObjectName(QStringLiteral("Credit3"));
  Credit3->move(120, 88);
  Credit3->adjustSize();

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(111, 180, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QWidget::close);
}

// Enter presses the default button, as in a dialog.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OKButton->click();
    return;
  }
  mirtal::TForm::keyPressEvent(event);
}
