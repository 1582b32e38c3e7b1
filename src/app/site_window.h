#pragma once

#include <QPushButton>

#include "platform/form.h"
#include "platform/on_demand.h"
#include "platform/web_browser.h"

// The construction-site description page in an embedded HTML view.
class TForm2 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  // The page: html/index.htm in the executable's folder.
  static QString PagePath();

  mirtal::TWebBrowser* WebBrowser1;
  QPushButton* Button1;

  void Button1Click();

 protected:
  void FormShow() override;
};

// Built at its first use.
extern mirtal::OnDemand<TForm2> Form2;
