#include "isolines/isolines_window.h"

#include <QFrame>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>

#include <utility>

#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/errors.h"

TForm9* Form9 = nullptr;

namespace iso = mirtal::isolines;

namespace {

const QString kBackdrop = QStringLiteral("1.bmp");

QPen LevelPen(const iso::PenStyle& style) {
  // Wide pens end and join round, as the platform's wide pens do.
  return QPen(QColor(style.red, style.green, style.blue), style.width, Qt::SolidLine, Qt::RoundCap,
              Qt::RoundJoin);
}

}  // namespace

TForm9::TForm9(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form9"));
  setWindowTitle(QStringLiteral("Изолинии"));
  SetBorder(mirtal::Border::Tool);
  SetClientSize(538, 504);
  SetCentredOnFirstShow(true);

  Shape1 = mirtal::NewShape(this, QStringLiteral("Shape1"), {3, 2, 534, 465}, mirtal::kWhite);

  PaintBox1 = new mirtal::TPaintBox(this);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setGeometry(8, 6, 524, 457);
  mirtal::ConnectHandler(PaintBox1, &mirtal::TPaintBox::Paint, this, &TForm9::PaintBox1Paint);

  Button1 = mirtal::NewButton(this, QStringLiteral("Button1"), QStringLiteral("Выход"),
                              {384, 472, 145, 25});
  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm9::Button1Click);

  Button2 = mirtal::NewButton(this, QStringLiteral("Button2"), QStringLiteral("Расчётная карта…"),
                              {231, 472, 145, 25});
  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm9::Button2Click);

  mirtal::Guarded([this] { FormCreate(); });
}

TForm9::~TForm9() = default;

// The backdrop's errors show at creation; its pixels are read when the window is
// first shown, from the file opened here.
void TForm9::FormCreate() {
  // Looked up in the working directory.
  backdrop_ = std::make_unique<mirtal::BitmapFile>(kBackdrop);
  weights_ = iso::MakeBezierWeights();
}

void TForm9::FirstShow() { Picture(); }

const QImage& TForm9::Picture() {
  if (!picture_.isNull()) return picture_;
  if (const std::unique_ptr<mirtal::BitmapFile> backdrop = std::move(backdrop_)) {
    // A backdrop that fails after all draws no curves, as one that failed at creation.
    const iso::BezierWeights weights = std::exchange(weights_, {});
    picture_ = backdrop->Decode();
    weights_ = weights;
    return picture_;
  }
  // The picture has the drawing area's size until the backdrop is loaded into it; it
  // keeps that blank only when the load failed.
  picture_ = QImage(PaintBox1->width(), PaintBox1->height(), QImage::Format_RGB32);
  picture_.fill(mirtal::kWhite);
  return picture_;
}

void TForm9::PaintBox1Paint() {
  Picture();
  const iso::Point centre = iso::Centre(PaintBox1->width(), PaintBox1->height());
  QPainter& area = PaintBox1->Canvas();

  // The one-pixel box of the centre dot holds just its outline pixel.
  SetPixel(centre, pen_.color());

  for (const iso::Level& level : iso::Levels(2.0, 1.8, 30, centre)) {
    if (level.pen) pen_ = LevelPen(*level.pen);
    DrawPolyline(iso::BezierPolyline(level.control, weights_));
    area.drawImage(0, 0, picture_);
  }

  // The marker keeps the width the last level left, which is 1.
  pen_.setColor(mirtal::kRed);
  for (const iso::Point& p : iso::MarkerPixels(centre)) SetPixel(p, pen_.color());
  area.drawImage(0, 0, picture_);
}

void TForm9::Button1Click() { close(); }

void TForm9::Button2Click() {
  if (!map_) map_ = makeMap_();
  map_->ShowModal();
}

void TForm9::SetPixel(iso::Point p, const QColor& colour) {
  if (picture_.rect().contains(p.x, p.y)) picture_.setPixel(p.x, p.y, colour.rgb());
}

void TForm9::DrawPolyline(const std::vector<iso::Point>& points) {
  if (points.size() < 2 || picture_.isNull()) return;
  QPolygon polygon;
  polygon.reserve(static_cast<int>(points.size()));
  for (const iso::Point& p : points) polygon << QPoint(p.x, p.y);
  QPainter painter(&picture_);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(pen_);
  painter.drawPolyline(polygon);
}
