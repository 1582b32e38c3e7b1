#pragma once

#include <QLabel>

#include "platform/form.h"
#include "platform/label.h"

// The main menu: a stucco picture with ten clickable captions.
class TForm1 final : public mirtal::TForm {
  Q_OBJECT

 public:
  // Starts reading the menu picture ahead of the window, on a worker thread.
  static void PreloadPicture();

  explicit TForm1(QWidget* parent = nullptr);
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  QLabel* Image1;
  mirtal::TLabel* Label1;
  mirtal::TLabel* Label2;
  mirtal::TLabel* Label3;
  mirtal::TLabel* Label4;
  mirtal::TLabel* Label5;
  mirtal::TLabel* Label6;
  mirtal::TLabel* Label7;
  mirtal::TLabel* Label8;
  mirtal::TLabel* Label9;
  mirtal::TLabel* Label10;

  void Label1Click();
  void Label2Click();
  void Label3Click();
  void Label4Click();
  void Label5Click();
  void Label6Click();
  void Label7Click();
  void Label8Click();
  void Label9Click();
  void Label10Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

extern TForm1* Form1;
