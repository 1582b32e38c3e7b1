#include "map/plan_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace mirtal {

namespace {

// From a city block to a plan's few pixels of a metre: the zoom's bounds, metres to a pixel.
constexpr double kFinest = 0.01;
constexpr double kCoarsest = 1000;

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
  setMouseTracking(true);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
    connect(bar, &QScrollBar::actionTriggered, this, [this] { userMoved_ = true; });
}

void PlanView::SetPlan(const QImage& picture, double scale) {
  picture_.plan = picture;
  picture_.scale = scale;
  Changed();
}

void PlanView::SetSources(const std::vector<MapSourceRow>& sources) {
  picture_.sources = sources;
  Changed();
}

void PlanView::SetMap(std::vector<MapLevel> levels, std::optional<MapMaximum> maximum,
                      const QRectF& extent) {
  picture_.levels = std::move(levels);
  picture_.maximum = std::move(maximum);
  picture_.extent = extent;
  Changed();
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
  const QPointF middle = viewportTransform().inverted().map(p.area.center());
  p.centre = {middle.x(), -middle.y()};
  p.metresPerUnit = 1 / transform().m11();
  p.font = font();
  return p;
}

MapLayout PlanView::Layout() const { return LayOutMap(picture_, Placement(), viewport()); }

void PlanView::FitPlanAndSources() {
  const MapPlacement fit =
      FitPlacement(QRectF(viewport()->rect()), picture_.PlanAndSources(), 1, font(), viewport());
  setTransform(QTransform::fromScale(1 / fit.metresPerUnit, 1 / fit.metresPerUnit));
  UpdateSceneRect();
  centerOn(fit.centre.x, -fit.centre.y);
}

void PlanView::UpdateSceneRect() {
  const QRectF whole = OnScene(picture_.Whole());
  const double pad = std::max(whole.width(), whole.height()) * 0.25;
  const QRectF shown = mapToScene(viewport()->rect()).boundingRect();
  const QPointF middle = viewportTransform().inverted().map(QRectF(viewport()->rect()).center());
  scene_.setSceneRect(whole.adjusted(-pad, -pad, pad, pad).united(shown));
  centerOn(middle);
}

void PlanView::drawBackground(QPainter* painter, const QRectF&) {
  painter->save();
  painter->resetTransform();
  DrawMap(*painter, picture_, Placement());
  painter->restore();
}

void PlanView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  event->accept();
  if (steps == 0) return;
  const double now = 1 / transform().m11();
  const double next = std::clamp(now / std::pow(1.25, steps), kFinest, kCoarsest);
  userMoved_ = true;
  scale(now / next, now / next);
  UpdateSceneRect();
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
  QGraphicsView::mouseMoveEvent(event);
  if (event->buttons() & Qt::LeftButton) userMoved_ = true;
  const QPointF p = mapToScene(event->position().toPoint());
  emit PointerAt(p.x(), -p.y());
}

void PlanView::leaveEvent(QEvent* event) {
  QGraphicsView::leaveEvent(event);
  emit PointerLeft();
}

void PlanView::resizeEvent(QResizeEvent* event) {
  QGraphicsView::resizeEvent(event);
  if (!userMoved_) FitPlanAndSources();
}

void PlanView::showEvent(QShowEvent* event) {
  QGraphicsView::showEvent(event);
  if (!userMoved_) FitPlanAndSources();
}

}  // namespace mirtal
