#pragma once

#include <QImage>
#include <QPen>

#include <memory>
#include <vector>

#include "isolines/isolines.h"
#include "isolines/paint_box.h"
#include "platform/bitmap.h"
#include "platform/form.h"

class QFrame;
class QPushButton;
class TMapForm;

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

  // The computed map's window, made at its first opening.
  TMapForm* MapForm() const { return map_.get(); }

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
  std::unique_ptr<TMapForm> map_;
};

extern TForm9* Form9;
