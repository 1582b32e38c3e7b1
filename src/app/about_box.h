#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "platform/form.h"
#include "platform/jpeg.h"

// The About window: emblem, version and credits.
class TAboutBox final : public mirtal::TForm {
  Q_OBJECT

 public:
  // Starts reading and checking the emblem ahead of the box, on a worker thread.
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
  void FirstShow() override;

 private:
  // The emblem, checked when the box is made and decoded when it is first shown.
  std::unique_ptr<mirtal::JpegFile> emblem_;
};

extern TAboutBox* AboutBox;
