/*
 * Shows the map in a graphics view whose scene is given no items: drawBackground paints the whole
 * of picture_, and the scene serves for scrolling and zooming. New data goes into picture_, and
 * the view is then fitted again until userMoved_ is set; after that only the room to scroll
 * changes. Placement turns the view's transform back into plan metres, and the drawing, the search
 * for a marker and the dropping of a source all rely on it. A left press becomes a click, a
 * source's drag held in dragged_ until release, or a pan, tried in that order.
 */
#include "map/plan_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "map/map_inputs.h"

namespace mirtal {

namespace {

// From a city block to a plan's few pixels of a metre: the zoom's bounds, metres to a pixel.
constexpr double kFinest = 0.01;
constexpr double kCoarsest = 1000;
// How near to a source's marker a press takes hold of it, pixels.
constexpr double kGrip = 7;

// Turning y over makes the plan's greatest y the scene's top: a plan from 0 to 100 m north lies
// from −100 to 0 in the scene.
QRectF OnScene(const QRectF& plan) {
  return {plan.left(), -plan.bottom(), plan.width(), plan.height()};
}

}  // namespace

PlanView::PlanView(QWidget* parent) : QGraphicsView(parent) {
  setScene(&scene_);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  // The frame, the legend and the scale bar keep to the viewport, so nothing is scrolled
  // by copying what was drawn.
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  // Without tracking, moves arrive only while a button is held, and neither PointerAt nor the
  // cursor over a marker would follow a free pointer.
  setMouseTracking(true);
  // actionTriggered comes from the user's handling of a bar, not from setValue, so the view's own
  // centring does not count as a pan.
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    connect(bar, &QScrollBar::actionTriggered, this, [this] { userMoved_ = true; });
}

void PlanView::SetPlan(const QImage& picture, double scale) {
  picture_.plan = picture;
  picture_.scale = scale;
  Changed();
}

void PlanView::SetSources(const std::vector<SiteSource>& sources) {
  picture_.sources = sources;
  Changed();
}

void PlanView::SetMap(std::vector<MapLevel> levels, std::optional<MapMaximum> maximum,
                      const QRectF& extent, bool withBackground) {
  picture_.levels = std::move(levels);
  picture_.withBackground = withBackground;
  picture_.maximum = std::move(maximum);
  picture_.extent = extent;
  Changed();
}

void PlanView::SetPlaces(std::vector<MapZone> zones, std::vector<MapPoint> points,
                         std::vector<double> shares, const QString& sharesTitle) {
  // Taken before the new places go in, to tell afterwards whether they changed the extent.
  const QRectF before = picture_.PlanAndSources();
  picture_.zones = std::move(zones);
  picture_.points = std::move(points);
  picture_.pointShares = std::move(shares);
  picture_.pointSharesTitle = sharesTitle;
  // Places that reach no farther keep the view as it is, to the pixel.
  if (picture_.PlanAndSources() == before) {
    viewport()->update();
  } else {
    Changed();
  }
}

void PlanView::SetClickMode(bool on) {
  clickMode_ = on;
  setDragMode(on ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
  // Set after the drag mode, because setDragMode changes the viewport's cursor itself.
  viewport()->setCursor(on ? Qt::CrossCursor : Qt::OpenHandCursor);
}

void PlanView::Changed() {
  if (userMoved_) {
    UpdateSceneRect();
  } else {
    FitPlanAndSources();
  }
  viewport()->update();
}

MapPlacement PlanView::Placement() const {
  MapPlacement p;
  p.area = QRectF(viewport()->rect());
  // Mapped in fractions of a pixel; mapToScene takes whole pixels and would shift the centre
  // slightly.
  const QPointF middle = viewportTransform().inverted().map(p.area.center());
  p.centre = {middle.x(), -middle.y()};
  // m11 is pixels to a metre, so 0.5 there means 2 metres to a pixel.
  p.metresPerUnit = 1 / transform().m11();
  p.font = font();
  return p;
}

MapLayout PlanView::Layout() const { return LayOutMap(picture_, Placement(), viewport()); }

void PlanView::FitPlanAndSources() {
  const MapPlacement fit =
      FitPlacement(QRectF(viewport()->rect()), picture_.PlanAndSources(), 1, font(), viewport());
  // The scale comes first, then the scene's rectangle, then the centre: centerOn can scroll only
  // as far as the rectangle allows at the current scale.
  setTransform(QTransform::fromScale(1 / fit.metresPerUnit, 1 / fit.metresPerUnit));
  UpdateSceneRect();
  centerOn(fit.centre.x, -fit.centre.y);
}

void PlanView::UpdateSceneRect() {
  const QRectF whole = OnScene(picture_.Whole());
  // A quarter of the longer side is added all round: a picture of 400 by 200 m gets 100 m on each
  // side.
  const double pad = std::max(whole.width(), whole.height()) * 0.25;
  const QRectF shown = mapToScene(viewport()->rect()).boundingRect();
  // Remembered before the rectangle changes, since new scroll ranges can shift the view; centerOn
  // then puts it back. Uniting with what is shown keeps the present view inside the rectangle.
  const QPointF middle = viewportTransform().inverted().map(QRectF(viewport()->rect()).center());
  scene_.setSceneRect(whole.adjusted(-pad, -pad, pad, pad).united(shown));
  centerOn(middle);
}

void PlanView::drawBackground(QPainter* painter, const QRectF&) {
  painter->save();
  // The painter comes with the scene's transform, while the placement is in viewport pixels.
  painter->resetTransform();
  DrawMap(*painter, picture_, Placement());
  painter->restore();
}

void PlanView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  event->accept();
  if (steps == 0) return;
  const double now = 1 / transform().m11();
  // One notch is 120 units and changes the scale 1.25 times: from 10 metres to a pixel to 8. The
  // view is scaled by now / next, after the clamp, so at a bound the factor is 1.
  const double next = std::clamp(now / std::pow(1.25, steps), kFinest, kCoarsest);
  userMoved_ = true;
  scale(now / next, now / next);
  UpdateSceneRect();
}

std::optional<std::size_t> PlanView::SourceUnder(QPoint at) const {
  // The markers where the layout puts them, without laying out the labels.
  const MapPlacement placement = Placement();
  const QRectF inside = FrameInside(placement.area, placement.font, viewport());
  std::optional<std::size_t> nearest;
  // Distances are compared squared, which spares the root. Of two markers equally near, the later
  // in the list is taken.
  double best = kGrip * kGrip;
  for (std::size_t k = 0; k < picture_.sources.size(); ++k) {
    const QPointF marker = placement.ToPainter({picture_.sources[k].X, picture_.sources[k].Y});
    // A marker outside the frame cannot be taken hold of, even where the viewport reaches it.
    if (!inside.contains(marker)) continue;
    const QPointF d = marker - QPointF(at);
    const double distance = d.x() * d.x() + d.y() * d.y();
    if (distance <= best) {
      best = distance;
      nearest = k;
    }
  }
  return nearest;
}

PlanPoint PlanView::DropPoint(QPoint at) const {
  const PlanPoint p = Placement().ToPlan(QPointF(at));
  // The coordinate is held within the limits first and rounded to a tenth after: 12.34 becomes
  // 12.3.
  auto kept = [](double v) {
    return RoundScaled(10, std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
  };
  return {kept(p.x), kept(p.y)};
}

void PlanView::mousePressEvent(QMouseEvent* event) {
  if (clickMode_ && event->button() == Qt::LeftButton) {
    const PlanPoint p = DropPoint(event->position().toPoint());
    event->accept();
    emit Clicked(p.x, p.y);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    dragged_ = SourceUnder(event->position().toPoint());
    // The base class is not told of this press, or it would start panning along with the drag.
    if (dragged_) {
      event->accept();
      return;
    }
  }
  QGraphicsView::mousePressEvent(event);
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (dragged_) {
    const PlanPoint p = DropPoint(at);
    // The picture is changed directly, without Changed, so the view is not fitted anew under a
    // moving pointer.
    picture_.sources[*dragged_].X = p.x;
    picture_.sources[*dragged_].Y = p.y;
    viewport()->update();
  } else {
    QGraphicsView::mouseMoveEvent(event);
    // A pan by hand moves the bars through setValue, which the constructor's connection does not
    // hear, so it is noted here.
    if (!clickMode_ && (event->buttons() & Qt::LeftButton)) userMoved_ = true;
    viewport()->setCursor(clickMode_ ? Qt::CrossCursor
                          : event->buttons() == Qt::NoButton && SourceUnder(at)
                              ? Qt::SizeAllCursor
                              : Qt::OpenHandCursor);
  }
  // Told during a drag as well, and neither rounded nor limited, unlike DropPoint.
  const QPointF p = mapToScene(at);
  emit PointerAt(p.x(), -p.y());
}

void PlanView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragged_ || event->button() != Qt::LeftButton) {
    QGraphicsView::mouseReleaseEvent(event);
    return;
  }
  const std::size_t source = *dragged_;
  // The drag is ended before the signal, so a slot that sets new sources finds none in progress.
  dragged_.reset();
  const PlanPoint p = DropPoint(event->position().toPoint());
  picture_.sources[source].X = p.x;
  picture_.sources[source].Y = p.y;
  event->accept();
  emit SourceDragged(static_cast<int>(source), p.x, p.y);
}

void PlanView::leaveEvent(QEvent* event) {
  QGraphicsView::leaveEvent(event);
  emit PointerLeft();
}

void PlanView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (!userMoved_) FitPlanAndSources();
}

// The fit depends on the viewport's size, so it is made again when the view appears.
void PlanView::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  if (!userMoved_) FitPlanAndSources();
}

}  // namespace mirtal
