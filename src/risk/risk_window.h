#pragma once

#include <QGroupBox>
#include <QPushButton>

#include <optional>

#include "platform/form.h"
#include "platform/on_demand.h"
#include "platform/string_grid.h"
#include "store/ini_file.h"
#include "store/results_store.h"

// Риск, наносимый здоровью человека
class TForm8 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm8(QWidget* parent = nullptr);
  TForm8(const TForm8&) = delete;
  TForm8& operator=(const TForm8&) = delete;

  QGroupBox* GroupBox1;
  mirtal::TStringGrid* StringGrid1;
  QPushButton* Button1;
  QPushButton* Button3;
  QPushButton* Button2;

  void FormShow() override;
  void Button1Click();
  void Button3Click();
  void Button2Click();

  // The unrounded risks of the last calculation, which "Диаграмма" hands to the diagram.
  mirtal::PollutantValues RiskValues;

 private:
  mirtal::IniFile& Store();

  std::optional<mirtal::IniFile> IniFile1;
};

// Built at its first use.
extern mirtal::OnDemand<TForm8> Form8;
