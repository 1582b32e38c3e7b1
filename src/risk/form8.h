#pragma once

#include "platform/form.h"

// Риск, наносимый здоровью человека
class TForm8 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm8(QWidget* parent = nullptr);
  TForm8(const TForm8&) = delete;
  TForm8& operator=(const TForm8&) = delete;
};

extern TForm8* Form8;
