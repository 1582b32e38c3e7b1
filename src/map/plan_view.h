#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>

#include <optional>
#include <vector>

#include "map/map_inputs.h"
#include "map/map_picture.h"

namespace mirtal {

// The site plan to scale with the sources, the isolines and the maximum, drawn from its
// picture as the exports draw it; the wheel zooms, dragging pans, and the pointer's place on
// the plan is told as it moves. Until the user zooms or pans, the view fits the plan and its
// sources; from then on it stays where the user put it, whatever is calculated. The scene's
// y is the plan's y turned down the screen.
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

  const MapPicture& Picture() const { return picture_; }
  const std::vector<MapLevel>& Levels() const { return picture_.levels; }
  // Where the picture lies on the viewport now, and what goes where on it.
  MapPlacement Placement() const;
  MapLayout Layout() const;
  // Whether the user has zoomed or panned since the view was made.
  bool UserMoved() const { return userMoved_; }

 signals:
  void PointerAt(double x, double y);
  void PointerLeft();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void drawBackground(QPainter* painter, const QRectF& rect) override;

 private:
  // The plan and its sources, whole inside the frame.
  void FitPlanAndSources();
  // Room to pan over the whole picture, the view kept where it is.
  void UpdateSceneRect();
  void Changed();

  QGraphicsScene scene_;
  MapPicture picture_;
  bool userMoved_ = false;
};

}  // namespace mirtal
