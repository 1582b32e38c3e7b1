#pragma once

#include "platform/form.h"

// Итоговая таблица
class TForm11 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm11(QWidget* parent = nullptr);
  TForm11(const TForm11&) = delete;
  TForm11& operator=(const TForm11&) = delete;
};

extern TForm11* Form11;
