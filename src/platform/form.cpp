#include "platform/form.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>

#include "platform/errors.h"
#include "platform/fonts.h"

namespace mirtal {

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
  setFont(VclFont(QStringLiteral("MS Sans Serif"), 8));
  setAttribute(Qt::WA_DeleteOnClose, false);
}

TForm::~TForm() = default;

void TForm::SetBorder(Border border) {
  border_ = border;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  switch (border) {
    case Border::Sizeable:
    case Border::Single:
      flags |= Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
      break;
    case Border::Dialog:
      break;
    case Border::Tool:
      flags |= Qt::WindowMinimizeButtonHint;
      break;
  }
  setWindowFlags(flags);
}

void TForm::SetClientSize(int width, int height) {
  if (border_ == Border::Sizeable) {
    resize(width, height);
  } else {
    setFixedSize(width, height);
  }
}

void TForm::SetOuterSize(int width, int height) {
  SetClientSize(width - kFrameWidth, height - kFrameHeight);
}

void TForm::PrepareShow() {
  if (!shownBefore_) Guarded([this] { FirstShow(); });
  Guarded([this] { FormShow(); });
  if (centred_ && !shownBefore_) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.center() - QPoint(width() / 2, height() / 2));
    }
  }
  shownBefore_ = true;
}

void TForm::ShowModal() {
  if (isVisible()) return;
  PrepareShow();
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  modalLoop_ = &loop;
  if (isVisible()) loop.exec(QEventLoop::DialogExec);
  modalLoop_ = nullptr;
  setWindowModality(Qt::NonModal);
}

void TForm::Show() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  PrepareShow();
  show();
}

void TForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (modalLoop_ && !event->spontaneous()) modalLoop_->quit();
}

}  // namespace mirtal
