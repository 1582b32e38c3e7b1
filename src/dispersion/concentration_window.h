#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include <optional>
#include <vector>

#include "dispersion/dispersion.h"
#include "platform/form.h"
#include "platform/on_demand.h"
#include "store/ini_file.h"

// The drawing area of the concentration plot: it keeps the dots of the last
// completed calculation and draws them on every paint, so covering or hiding the
// window never loses them.
class TProfilePaintBox final : public QWidget {
  Q_OBJECT

 public:
  explicit TProfilePaintBox(QWidget* parent = nullptr);

  void SetDots(std::vector<mirtal::DotBox> dots);
  // Removes the dots and repaints at once.
  void Clear();
  const std::vector<mirtal::DotBox>& Dots() const { return dots_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<mirtal::DotBox> dots_;
};

// Приземная концентрация
class TForm7 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm7(QWidget* parent = nullptr);
  TForm7(const TForm7&) = delete;
  TForm7& operator=(const TForm7&) = delete;

  QFrame* Shape1;
  QLabel* Label3;
  TProfilePaintBox* PaintBox1;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QComboBox* ComboBox1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPlainTextEdit* Memo1;
  QPushButton* Button3;

  // Cm of the last completed calculation, rounded to thousandths; what "Сохранить" writes.
  double SavedConcentration = 0;

  void FormShow() override;
  void ComboBox1Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();

  // The position of the pollutant in the list from 1; 0 for text that is no item.
  int PollutantNumber() const;

 private:
  std::optional<mirtal::IniFile> store_;
  // The pollutant of the last completed calculation while its result may still be saved.
  std::optional<int> savable_;
};

// Built at its first use.
extern mirtal::OnDemand<TForm7> Form7;
