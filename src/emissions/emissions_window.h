#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "emissions/emission_formulas.h"
#include "emissions/pass_record.h"
#include "platform/form.h"
#include "platform/on_demand.h"
#include "store/ini_file.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Расчет источников выделения ЗВ
class TForm3 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
  TForm3(const TForm3&) = delete;
  TForm3& operator=(const TForm3&) = delete;

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QGroupBox* GroupBox2;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QGroupBox* GroupBox3;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  QLabel* Label11;
  QLineEdit* Edit7;
  QLineEdit* Edit8;
  QLineEdit* Edit9;
  QLineEdit* Edit10;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button2;

  void FormShow() override;
  void Button1Click();
  void Button3Click();
  void Button2Click();
  void ReadInputs();

  // The current source, its number minus one.
  std::uint32_t SourceIndex = 0;
  double In1 = 0, In2 = 0, In3 = 0, In4 = 0, In5 = 0, In6 = 0;
  double SecondEmission = 0;
  double AnnualEmission = 0;
  mirtal::PollutantValues SecondTotals;
  mirtal::PollutantValues AnnualTotals;

  // Each source's own second emissions of the last pass through all 18, for the map.
  const mirtal::PassRecord& Pass() const { return pass_; }

 private:
  void SetInitialState();
  void PrepareSource(int source);
  void ShowInputRow(int row, bool shown);
  void ShowResultRow(int row, bool shown);

  std::array<QLabel*, 6> inputLabels_{};
  std::array<QLineEdit*, 6> inputEdits_{};
  std::array<QLabel*, 4> resultLabels_{};
  std::array<QLineEdit*, 4> resultEdits_{};
  std::optional<mirtal::IniFile> sourceTable_;
  bool passCompleted_ = false;
  mirtal::PassRecord pass_;
};

// Built at its first use.
extern mirtal::OnDemand<TForm3> Form3;
