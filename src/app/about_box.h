#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "platform/form.h"

// The About window: emblem, version and credits.
class TAboutBox final : public mirtal::TForm {
  Q_OBJECT

 public:
  // Starts reading the emblem ahead of the window, on a worker thread.
  static void PreloadPicture();

  explicit TAboutBox(QWidget* parent = nullptr);
  TAboutBox(const TAboutBox&) = delete;
  TAboutBox& operator=(const TAboutBox&) = delete;

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* Version;
  QLabel* Credit1;
  QLabel* Credit2;
  QLabel* Credit3;
  QPushButton* OKButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

extern TAboutBox* AboutBox;
