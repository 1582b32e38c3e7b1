#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "platform/chartfx.h"
#include "platform/form.h"
#include "platform/on_demand.h"
#include "store/results_store.h"

// Диаграмма влияния вредных веществ на здоровье человека
class TForm10 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm10(QWidget* parent = nullptr);
  TForm10(const TForm10&) = delete;
  TForm10& operator=(const TForm10&) = delete;

  mirtal::TChartfx* Chartfx1;
  QFrame* Shape1;
  QFrame* Shape2;
  QFrame* Shape3;
  QFrame* Shape4;
  QFrame* Shape5;
  QFrame* Shape6;
  QFrame* Shape7;
  QFrame* Shape8;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QPushButton* Button1;

  void FormShow() override;
  void Button1Click();

  // The risks that the next showing charts, pollutant 1 to 8.
  void SetRiskValues(const mirtal::PollutantValues& values) { values_ = values; }

 private:
  mirtal::PollutantValues values_;
  // Legend k stands for pollutant k + 1.
  std::array<QLabel*, 8> labels_{};
};

// Built at its first use.
extern mirtal::OnDemand<TForm10> Form10;
