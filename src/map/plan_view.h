#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "map/map_inputs.h"
#include "map/plan.h"

class QGraphicsPixmapItem;

namespace mirtal {

// One level of the map's isolines as it is drawn and listed in the legend.
struct MapLevel {
  double share = 0;  // of the ПДК
  QColor colour;
  double width = 1.5;   // pixels
  bool onePdk = false;  // the line of 1 ПДК: drawn thicker and labelled
  std::vector<Polyline> lines;
};

// The levels' pens: green through yellow to red as the level rises, 1 ПДК thicker.
std::vector<MapLevel> MapLevels(const std::vector<double>& shares);

struct MapMaximum {
  PlanPoint at;
  QString text;
};

// The site plan to scale with the sources, the isolines and the maximum; the wheel zooms,
// dragging pans, and the pointer's place on the plan is told as it moves. The plan's y axis
// points north, up on the screen.
class PlanView final : public QGraphicsView {
  Q_OBJECT

 public:
  explicit PlanView(QWidget* parent = nullptr);
  PlanView(const PlanView&) = delete;
  PlanView& operator=(const PlanView&) = delete;

  void SetPlan(const QImage& picture, double scale);
  void SetSources(const std::vector<MapSourceRow>& sources);
  void SetMap(std::vector<MapLevel> levels, std::optional<MapMaximum> maximum,
              const QRectF& extent);
  void ClearMap();
  // Shows the whole plan and the calculated area.
  void ShowAll();

  const std::vector<MapLevel>& Levels() const { return levels_; }
  // The part of the plan on show, in metres.
  QRectF VisiblePlan() const;

  // The scale bar, the north arrow and the legend over a map drawn into `area` of a
  // painter, `metresPerUnit` metres to the painter's unit.
  static void DrawOverlay(QPainter& painter, const QRectF& area, double metresPerUnit,
                          const std::vector<MapLevel>& levels);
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
  std::vector<MapLevel> levels_;
};

}  // namespace mirtal
