#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/form.h"
#include "platform/on_demand.h"
#include "platform/string_grid.h"

// Итоговая таблица
class TForm11 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm11(QWidget* parent = nullptr);
  TForm11(const TForm11&) = delete;
  TForm11& operator=(const TForm11&) = delete;

  QGroupBox* GroupBox1;
  mirtal::TStringGrid* StringGrid1;
  QLabel* Label1;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QPushButton* Button2;  // "Отчёт…"
  QPushButton* Button1;

  void FormShow() override;
  void Button1Click();
  void Button2Click();
};

// Built at its first use.
extern mirtal::OnDemand<TForm11> Form11;
