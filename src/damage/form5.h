#pragma once

#include "platform/form.h"

// Расчет ущерба
class TForm5 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm5(QWidget* parent = nullptr);
  TForm5(const TForm5&) = delete;
  TForm5& operator=(const TForm5&) = delete;
};

extern TForm5* Form5;
