#pragma once

#include <QLineEdit>

namespace mirtal {

// A one-line edit that shows a text the program gives it from its first character,
// as the original edit did: a long figure reads "0,0083333…" from its first digit,
// not by its tail. What the user does in the edit (typing, clicking, pasting, undoing,
// the select-all of tabbing into it) moves the cursor as usual.
class TEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEdit(QWidget* parent = nullptr);
  TEdit(const QString& text, QWidget* parent);

 protected:
  bool event(QEvent* event) override;

 private:
  // Events delivered to the edit now: every move of the cursor outside them is the
  // program's (a text set, even the same text again, puts the cursor at the end).
  int handling_ = 0;
};

}  // namespace mirtal
