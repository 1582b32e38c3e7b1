#include "app/about_box.h"

#include <QKeyEvent>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/jpeg.h"
#include "store/ini_file.h"

TAboutBox* AboutBox = nullptr;

namespace {

QString EmblemPath() { return mirtal::PathText(mirtal::ProgramFolder() / "emblem.jpg"); }

// A caption that takes its text's size, measured when the box is first shown: the box
// is made hidden at start-up, where measuring would load a font the menu does not use.
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, QPoint at) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->move(at);
  return label;
}

}  // namespace

void TAboutBox::PreloadPicture() { mirtal::PreloadJpegFile(EmblemPath()); }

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
  // A missing or broken emblem is reported as the box is made; its pixels wait until
  // the box is first shown.
  mirtal::Guarded([this] { emblem_ = std::make_unique<mirtal::JpegFile>(EmblemPath()); });

  Version = Caption(Panel1, QStringLiteral("Version"), QStringLiteral("Версия1.2"), {160, 16});
  Credit1 = mirtal::NewWrappedLabel(Panel1, QStringLiteral("Credit1"),
                                    QStringLiteral("Расчет выбросов строительной площадки"),
                                    {8, 120, 161, 33}, Qt::AlignLeft | Qt::AlignVCenter);
  Credit2 = mirtal::NewWrappedLabel(Panel1, QStringLiteral("Credit2"),
                                    QStringLiteral("Экология строительства"), {128, 48, 121, 33},
                                    Qt::AlignHCenter | Qt::AlignTop);
  Credit3 = Caption(Panel1, QStringLiteral("Credit3"), QStringLiteral("Мирталь, 2026"), {120, 88});

  OKButton =
      mirtal::NewButton(this, QStringLiteral("OKButton"), QStringLiteral("OK"), {111, 180, 75, 25});
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QWidget::close);
}

void TAboutBox::FirstShow() {
  Version->adjustSize();
  Credit3->adjustSize();
  if (!emblem_) return;
  const std::unique_ptr<mirtal::JpegFile> emblem = std::move(emblem_);
  QPixmap picture = mirtal::ToPixmap(emblem->Decode());
  // The picture is stretched to the control; at the control's own size that is the
  // picture itself, drawn without the scaled copies a stretching label keeps.
  ProgramIcon->setScaledContents(picture.size() != ProgramIcon->size());
  ProgramIcon->setPixmap(picture);
}

// Enter presses the default button, as in a dialog.
void TAboutBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OKButton->click();
    return;
  }
  mirtal::TForm::keyPressEvent(event);
}
