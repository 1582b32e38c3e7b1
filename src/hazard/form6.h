#pragma once

#include "platform/form.h"

// Определение категории опасности
class TForm6 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm6(QWidget* parent = nullptr);
  TForm6(const TForm6&) = delete;
  TForm6& operator=(const TForm6&) = delete;
};

extern TForm6* Form6;
