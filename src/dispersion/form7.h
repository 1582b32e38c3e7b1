#pragma once

#include "platform/form.h"

// Приземная концентрация
class TForm7 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm7(QWidget* parent = nullptr);
  TForm7(const TForm7&) = delete;
  TForm7& operator=(const TForm7&) = delete;
};

extern TForm7* Form7;
