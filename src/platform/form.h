#pragma once

#include <QWidget>

class QEventLoop;

namespace mirtal {

// The window frame the original platform adds around a client area, used where a
// window is specified by its outer size.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 27;

enum class Border {
  Sizeable,  // resizable border with minimise and maximise boxes
  Single,    // fixed border with minimise and maximise boxes
  Dialog,    // fixed border, close box only
  Tool,      // fixed border, system menu and minimise box only
};

// Stands in for the platform's form class: one top-level window created once, hidden
// when closed, whose show handler runs each time it goes from hidden to shown.
class TForm : public QWidget {
  Q_OBJECT

 public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  // Runs the show handler, shows the window modally and returns once it is hidden.
  void ShowModal();
  // Runs the show handler and shows the window without modality; a window that is
  // already visible is only brought to the front.
  void Show();

  bool IsShowingModal() const { return modalLoop_ != nullptr; }

 protected:
  // The show handler; runs before the window becomes visible, through the error box
  // wrapper, so a failure in it still lets the window open.
  virtual void FormShow() {}
  // What a window leaves from its creation to its first showing, such as decoding a
  // picture that was only checked; runs once, through the same wrapper, before FormShow.
  virtual void FirstShow() {}

  void SetBorder(Border border);
  void SetClientSize(int width, int height);
  void SetOuterSize(int width, int height);
  // Centred on the desktop at its first showing; later showings keep its place.
  void SetCentredOnFirstShow(bool centred) { centred_ = centred; }

  void hideEvent(QHideEvent* event) override;

 private:
  void PrepareShow();

  Border border_ = Border::Sizeable;
  bool centred_ = false;
  bool shownBefore_ = false;
  QEventLoop* modalLoop_ = nullptr;
};

}  // namespace mirtal
