#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "hazard/hazard_category.h"
#include "platform/form.h"
#include "platform/on_demand.h"
#include "platform/string_grid.h"

// Определение категории опасности
class TForm6 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm6(QWidget* parent = nullptr);
  TForm6(const TForm6&) = delete;
  TForm6& operator=(const TForm6&) = delete;

  QGroupBox* GroupBox1;
  mirtal::TStringGrid* StringGrid1;
  QLabel* Label1;
  QPushButton* Button2;
  QPushButton* Button1;

  void FormShow() override;
  void Button2Click();
  void Button1Click();

 private:
  // What the last showing read, for the calculations that follow.
  mirtal::HazardInputs inputs_;
};

// Built at its first use.
extern mirtal::OnDemand<TForm6> Form6;
