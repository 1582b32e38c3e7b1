#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>

#include <optional>
#include <vector>

#include "map/map_model.h"
#include "map/plan.h"
#include "map/map_picture.h"

namespace mirtal {

// The site plan to scale with the sources, the isolines and the maximum, drawn from its
// picture as the exports draw it; the wheel zooms, dragging pans, dragging a source's
// marker moves the source, and the pointer's place on the plan is told as it moves. Until the user zooms or pans, the view fits the plan and its
// sources; from then on it stays where the user put it, whatever is calculated. The scene's
// y is the plan's y turned down the screen.
class PlanView final : public QGraphicsView {
  Q_OBJECT

 public:
  explicit PlanView(QWidget* parent = nullptr);
  PlanView(const PlanView&) = delete;
  PlanView& operator=(const PlanView&) = delete;

  void SetPlan(const QImage& picture, double scale);
  void SetSources(const std::vector<SiteSource>& sources);
  void SetMap(std::vector<MapLevel> levels, std::optional<MapMaximum> maximum,
              const QRectF& extent, bool withBackground = false);
  // The zones and the calculation points; `shares` the share of the ПДК each point is
  // coloured by, once calculated, or nothing, and what the legend calls them.
  void SetPlaces(std::vector<MapZone> zones, std::vector<MapPoint> points,
                 std::vector<double> shares, const QString& sharesTitle);
  // While on, a click on the plan is told as Clicked and neither pans nor drags a source.
  void SetClickMode(bool on);
  bool ClickMode() const { return clickMode_; }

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
  // A source's marker was dragged to (x, y), m on the plan, to a tenth of a metre.
  void SourceDragged(int source, double x, double y);
  // A click in the click mode at (x, y), m on the plan, to a tenth of a metre.
  void Clicked(double x, double y);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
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
  // The source whose marker lies under a point of the viewport, or nothing.
  std::optional<std::size_t> SourceUnder(QPoint at) const;
  // The plan's point under a point of the viewport, as a dragged source takes it.
  PlanPoint DropPoint(QPoint at) const;

  QGraphicsScene scene_;
  MapPicture picture_;
  bool userMoved_ = false;
  std::optional<std::size_t> dragged_;  // the source being dragged
  bool clickMode_ = false;
};

}  // namespace mirtal
