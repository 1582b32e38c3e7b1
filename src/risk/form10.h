#pragma once

#include "platform/form.h"

// Диаграмма влияния вредных веществ на здоровье человека
class TForm10 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm10(QWidget* parent = nullptr);
  TForm10(const TForm10&) = delete;
  TForm10& operator=(const TForm10&) = delete;
};

extern TForm10* Form10;
