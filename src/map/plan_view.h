#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "map/map_inputs.h"
#include "map/contours.h"

class QGraphicsPixmapItem;

// One level of the map's isolines as it is drawn and listed in the legend.
struct TMapLevel {
  double share = 0;  // of the ПДК
  QColor colour;
  double width = 1.5;  // pixels
  bool pdk = false;    // the line of 1 ПДК, thicker and labelled
  std::vector<mirtal::Polyline> lines;
};

// The levels' pens: green through yellow to red as the level rises, 1 ПДК thicker.
std::vector<TMapLevel> MapLevels(const std::vector<double>& shares);

struct TMapMaximum {
  mirtal::PlanPoint at;
  QString text;
};

// The site plan to scale with the sources, the isolines and the maximum; the wheel zooms,
// dragging pans, and the pointer's place on the plan is told as it moves. The plan's y axis
// points north, up on the screen.
class TMapView final : public QGraphicsView {
  Q_OBJECT

 public:
  explicit TMapView(QWidget* parent = nullptr);
  TMapView(const TMapView&) = delete;
  TMapView& operator=(const TMapView&) = delete;

  void SetPlan(const QImage& picture, double scale);
  void SetSources(const std::vector<mirtal::MapSourceRow>& sources);
  void SetMap(std::vector<TMapLevel> levels, std::optional<TMapMaximum> maximum,
              const QRectF& extent);
  void ClearMap();
  // Shows the whole plan and the calculated area.
  void ShowAll();

  const std::vector<TMapLevel>& Levels() const { return levels_; }
  // The part of the plan on show, in metres.
  QRectF VisiblePlan() const;

  // The scale bar, the north arrow and the legend over a map drawn into `area` of a
  // painter, `metresPerUnit` metres to the painter's unit.
  static void DrawOverlay(QPainter& painter, const QRectF& area, double metresPerUnit,
                          const std::vector<TMapLevel>& levels);
  // The map items alone, the part of the plan `plan` (metres) drawn into `target`.
  void RenderPlan(QPainter& painter, const QRectF& target, const QRectF& plan);

 signals:
  void PointerAt(double x, double y);
  void PointerLeft();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;

 private:
  void Fit(const QRectF& sceneRect);

  QGraphicsScene scene_;
  QGraphicsPixmapItem* plan_ = nullptr;
  QRectF planRect_;  // scene units
  QRectF extent_;    // scene units: the calculated area
  std::vector<QGraphicsItem*> sourceItems_;
  std::vector<QGraphicsItem*> mapItems_;
  std::vector<TMapLevel> levels_;
};
