#pragma once

#include "platform/form.h"

// Расчет источников выделения ЗВ
class TForm3 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
  TForm3(const TForm3&) = delete;
  TForm3& operator=(const TForm3&) = delete;
};

extern TForm3* Form3;
