#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

#include "platform/form.h"
#include "platform/on_demand.h"

// Расчет ущерба: damage and costs of an unauthorised waste dump, standing alone.
class TForm5 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm5(QWidget* parent = nullptr);
  TForm5(const TForm5&) = delete;
  TForm5& operator=(const TForm5&) = delete;

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label11;
  QLabel* Label12;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QLineEdit* Edit9;
  QLineEdit* Edit10;
  QLineEdit* Edit11;

  QGroupBox* GroupBox2;
  QLabel* Label13;
  QLabel* Label14;
  QLabel* Label15;
  QLabel* Label16;
  QLabel* Label17;
  QLabel* Label18;
  QLabel* Label19;
  QLineEdit* Edit12;
  QLineEdit* Edit13;
  QLineEdit* Edit14;
  QLineEdit* Edit15;
  QLineEdit* Edit16;
  QLineEdit* Edit17;

  QPushButton* Button1;
  QPushButton* Button2;

  void Button1Click();
  void Button2Click();

 private:
  std::array<QLineEdit*, 11> Inputs() const;
  std::array<QLineEdit*, 6> Results() const;
};

// Built at its first use.
extern mirtal::OnDemand<TForm5> Form5;
