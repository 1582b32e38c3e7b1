#include "platform/edit.h"

namespace mirtal {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
    if (handling_ == 0) setCursorPosition(0);
  });
}

TEdit::TEdit(const QString& text, QWidget* parent) : TEdit(parent) { setText(text); }

// The context menu runs its actions inside its event, and the drop-down of a combo
// box hands its keys on to its edit, so what the user does is always inside one.
bool TEdit::event(QEvent* event) {
  ++handling_;
  const bool handled = QLineEdit::event(event);
  --handling_;
  return handled;
}

}  // namespace mirtal
