#pragma once

#include "platform/form.h"

// Изолинии
class TForm9 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm9(QWidget* parent = nullptr);
  TForm9(const TForm9&) = delete;
  TForm9& operator=(const TForm9&) = delete;
};

extern TForm9* Form9;
