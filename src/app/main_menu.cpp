#include "app/main_menu.h"

#include <QApplication>
#include <QCloseEvent>

#include "app/about_box.h"
#include "app/site_window.h"
#include "damage/damage_window.h"
#include "dispersion/concentration_window.h"
#include "emissions/emissions_window.h"
#include "hazard/hazard_window.h"
#include "isolines/isolines_window.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/fonts.h"
#include "platform/jpeg.h"
#include "risk/risk_window.h"
#include "store/ini_file.h"
#include "summary/summary_window.h"

TForm1* Form1 = nullptr;

namespace {

using mirtal::kMaroon;
using mirtal::kNavy;

// The picture is cut off at the bottom of the window: the rows below are never seen.
constexpr int kPictureRows = 428;

QString PicturePath() { return mirtal::PathText(mirtal::ProgramFolder() / "menu.jpg"); }

// One caption of the menu: place, font, colour and pointer as designed.
mirtal::TLabel* MenuLabel(QWidget* parent, const char* name, const QString& caption, int left,
                          int top, const QFont& font, const QColor& colour, bool hand) {
  auto* label = new mirtal::TLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  mirtal::SetColour(label, QPalette::WindowText, colour);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// The pointer over a caption replaces its style with underline alone; leaving
// it clears the style, so a bold caption stays plain afterwards.
void ConnectHover(mirtal::TLabel* label) {
  const auto restyle = [label](bool underline) {
    QFont font = label->font();
    font.setBold(false);
    font.setUnderline(underline);
    label->setFont(font);
    label->adjustSize();
  };
  QObject::connect(label, &mirtal::TLabel::MouseEnter, label, [restyle] { restyle(true); });
  QObject::connect(label, &mirtal::TLabel::MouseLeave, label, [restyle] { restyle(false); });
}

}  // namespace

TForm1::TForm1(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Мирталь"));
  SetBorder(mirtal::Border::Single);
  SetClientSize(635, 428);
  SetCentredOnFirstShow(true);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 635, kPictureRows);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  mirtal::Guarded(
      [this] { Image1->setPixmap(mirtal::LoadJpegPixmap(PicturePath(), kPictureRows)); });

  const QFont menu = mirtal::VclFont(QStringLiteral("MS Sans Serif"), 18);
  const QFont about = mirtal::VclFont(QStringLiteral("Times New Roman"), 12, true);
  const QFont exit = mirtal::VclFont(QStringLiteral("MS Sans Serif"), 18, true);
  const QColor text = palette().color(QPalette::WindowText);
  Label10 = MenuLabel(this, "Label10", QStringLiteral("О программе"), 8, 8, about, text, false);
  Label1 = MenuLabel(this, "Label1", QStringLiteral("Характеристика строительной площадки"), 64, 24,
                     menu, kMaroon, true);
  Label2 = MenuLabel(this, "Label2", QStringLiteral("Расчет источников выделения ЗВ"), 120, 72,
                     menu, kMaroon, true);
  Label3 = MenuLabel(this, "Label3", QStringLiteral("Расчет КОП"), 256, 120, menu, kMaroon, true);
  Label4 = MenuLabel(this, "Label4", QStringLiteral("Расчет экономического ущерба"), 136, 168, menu,
                     kMaroon, true);
  Label5 = MenuLabel(this, "Label5", QStringLiteral("Приземная концентрация ЗВ"), 152, 216, menu,
                     kMaroon, true);
  Label8 = MenuLabel(this, "Label8", QStringLiteral("Расчет риска здоровью человека"), 120, 264,
                     menu, kMaroon, true);
  Label7 = MenuLabel(this, "Label7", QStringLiteral("Изолинии"), 272, 312, menu, kMaroon, true);
  Label6 =
      MenuLabel(this, "Label6", QStringLiteral("Итоговая таблица"), 224, 360, menu, kMaroon, true);
  Label9 = MenuLabel(this, "Label9", QStringLiteral("Выход"), 544, 392, exit, kNavy, true);

  const std::pair<mirtal::TLabel*, void (TForm1::*)()> clicks[] = {
      {Label1, &TForm1::Label1Click}, {Label2, &TForm1::Label2Click},
      {Label3, &TForm1::Label3Click}, {Label4, &TForm1::Label4Click},
      {Label5, &TForm1::Label5Click}, {Label6, &TForm1::Label6Click},
      {Label7, &TForm1::Label7Click}, {Label8, &TForm1::Label8Click},
      {Label9, &TForm1::Label9Click}, {Label10, &TForm1::Label10Click}};
  for (const auto& [label, handler] : clicks) {
    mirtal::ConnectHandler(label, &mirtal::TLabel::Click, this, handler);
    ConnectHover(label);
  }
}

void TForm1::PreloadPicture() { mirtal::PreloadJpeg(PicturePath(), kPictureRows); }

void TForm1::Label1Click() { Form2->Show(); }
void TForm1::Label2Click() { Form3->ShowModal(); }
void TForm1::Label3Click() { Form6->ShowModal(); }
void TForm1::Label4Click() { Form5->ShowModal(); }
void TForm1::Label5Click() { Form7->ShowModal(); }
void TForm1::Label6Click() { Form11->ShowModal(); }
void TForm1::Label7Click() { Form9->ShowModal(); }
void TForm1::Label8Click() { Form8->ShowModal(); }
void TForm1::Label9Click() { close(); }
void TForm1::Label10Click() { AboutBox->ShowModal(); }

// Closing the main window ends the program, also while the site window is open.
void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::quit();
}
