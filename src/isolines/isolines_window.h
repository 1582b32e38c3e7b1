#pragma once

#include <QImage>
#include <QPen>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "isolines/isolines.h"
#include "isolines/paint_box.h"
#include "platform/bitmap.h"
#include "platform/form.h"

class QFrame;
class QPushButton;

// Изолинии
class TForm9 final : public mirtal::TForm {
  Q_OBJECT

 public:
  explicit TForm9(QWidget* parent = nullptr);
  ~TForm9() override;
  TForm9(const TForm9&) = delete;
  TForm9& operator=(const TForm9&) = delete;

  QFrame* Shape1 = nullptr;
  mirtal::TPaintBox* PaintBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;  // the computed map, beside the fixed picture

  void FormCreate();
  void PaintBox1Paint();
  void Button1Click();
  void Button2Click();

  // What makes the computed map's window, at its first opening. The application hands
  // it over at start-up, so that this window knows nothing of the map.
  using WindowMaker = std::function<std::unique_ptr<mirtal::TForm>()>;
  void SetMapWindowMaker(WindowMaker maker) { makeMap_ = std::move(maker); }
  mirtal::TForm* MapForm() const { return map_.get(); }

  // The off-screen picture the levels are drawn on.
  const QImage& Picture();

 protected:
  void FirstShow() override;

 private:
  void SetPixel(mirtal::isolines::Point p, const QColor& colour);
  void DrawPolyline(const std::vector<mirtal::isolines::Point>& points);

  // The backdrop as checked at creation, until its pixels are first needed.
  std::unique_ptr<mirtal::BitmapFile> backdrop_;
  QImage picture_;
  // The picture's pen lives on from one paint to the next, as a canvas keeps it.
  QPen pen_{QColor(0, 0, 0), 1};
  mirtal::isolines::BezierWeights weights_;
  WindowMaker makeMap_;
  std::unique_ptr<mirtal::TForm> map_;
};

extern TForm9* Form9;
