#include "map/plan_view.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "platform/controls.h"

namespace mirtal {

namespace {

const QColor kSourceColour(0, 0, 160);
const QColor kMaximumColour(120, 0, 120);

// The plan's y runs north, the scene's down the screen.
QPointF OnScene(PlanPoint p) { return {p.x, -p.y}; }

// A text that keeps its size on the screen whatever the zoom, on a pale ground.
QGraphicsItem* Caption(QGraphicsScene& scene, const QString& text, QPointF at, const QColor& colour,
                       QPointF offset) {
  auto* ground = new QGraphicsRectItem;
  auto* label = new QGraphicsSimpleTextItem(text, ground);
  label->setBrush(colour);
  const QRectF box = label->boundingRect().adjusted(-2, 0, 2, 0);
  ground->setRect(box);
  ground->setPen(Qt::NoPen);
  ground->setBrush(QColor(255, 255, 255, 190));
  ground->setFlag(QGraphicsItem::ItemIgnoresTransformations);
  ground->setPos(at);
  // A negative offset across puts the text on the left of its point.
  const double dx = offset.x() < 0 ? offset.x() - box.width() : offset.x();
  ground->setTransform(QTransform::fromTranslate(dx, offset.y()));
  ground->setZValue(4);
  scene.addItem(ground);
  return ground;
}

QGraphicsEllipseItem* Dot(QGraphicsScene& scene, QPointF at, double radius, const QColor& fill) {
  auto* item =
      scene.addEllipse(-radius, -radius, 2 * radius, 2 * radius, QPen(Qt::white, 1), QBrush(fill));
  item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
  item->setPos(at);
  item->setZValue(3);
  return item;
}

// A length of 1, 2 or 5 times a power of ten, about `about` metres.
double RoundLength(double about) {
  const double decade = std::pow(10.0, std::floor(std::log10(about)));
  for (const double k : {5.0, 2.0, 1.0})
    if (k * decade <= about) return k * decade;
  return decade;
}

}  // namespace

std::vector<MapLevel> MapLevels(const std::vector<double>& shares) {
  std::vector<MapLevel> levels;
  const std::size_t n = shares.size();
  for (std::size_t k = 0; k < n; ++k) {
    MapLevel level;
    level.share = shares[k];
    const double rise = n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 1.0;
    level.colour = QColor::fromHsvF(static_cast<float>((1 - rise) / 3), 1.0f, 0.85f);
    level.onePdk = shares[k] == 1;
    level.width = level.onePdk ? 3.5 : 1.5;
    levels.push_back(level);
  }
  return levels;
}

PlanView::PlanView(QWidget* parent) : QGraphicsView(parent) {
  setScene(&scene_);
  setRenderHint(QPainter::Antialiasing);
  setDragMode(QGraphicsView::ScrollHandDrag);
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
  setMouseTracking(true);
  setBackgroundBrush(Qt::white);
  plan_ = scene_.addPixmap(QPixmap());
  plan_->setZValue(0);
}

void PlanView::SetPlan(const QImage& picture, double scale) {
  plan_->setPixmap(QPixmap::fromImage(picture));
  plan_->setTransform(QTransform::fromScale(scale, scale));
  plan_->setPos(0, -picture.height() * scale);
  planRect_ =
      QRectF(0, -picture.height() * scale, picture.width() * scale, picture.height() * scale);
}

void PlanView::SetSources(const std::vector<MapSourceRow>& sources) {
  for (QGraphicsItem* item : sourceItems_) delete item;
  sourceItems_.clear();
  for (const MapSourceRow& s : sources) {
    const QPointF at = OnScene({s.X, s.Y});
    sourceItems_.push_back(Dot(scene_, at, 4, kSourceColour));
    sourceItems_.push_back(Caption(scene_, Text(s.name), at, kSourceColour, QPointF(6, -16)));
  }
}

void PlanView::SetMap(std::vector<MapLevel> levels, std::optional<MapMaximum> maximum,
                      const QRectF& extent) {
  ClearMap();
  levels_ = std::move(levels);
  extent_ = QRectF(extent.left(), -extent.bottom(), extent.width(), extent.height());
  // The edge of the calculated area, past which no line can go.
  QPen edge(QColor(150, 150, 150), 1, Qt::DashLine);
  edge.setCosmetic(true);
  mapItems_.push_back(scene_.addRect(extent_, edge));
  for (const MapLevel& level : levels_) {
    QPainterPath path;
    for (const Polyline& line : level.lines) {
      if (line.empty()) continue;
      path.moveTo(OnScene(line.front()));
      for (std::size_t k = 1; k < line.size(); ++k) path.lineTo(OnScene(line[k]));
    }
    QPen pen(level.colour, level.width);
    pen.setCosmetic(true);
    pen.setJoinStyle(Qt::RoundJoin);
    auto* item = scene_.addPath(path, pen);
    item->setZValue(level.onePdk ? 2 : 1);
    mapItems_.push_back(item);
    if (level.onePdk && !level.lines.empty()) {
      // Labelled at the northernmost point of its longest line.
      const auto& longest =
          *std::max_element(level.lines.begin(), level.lines.end(),
                            [](const auto& a, const auto& b) { return a.size() < b.size(); });
      const auto top = *std::max_element(longest.begin(), longest.end(),
                                         [](auto a, auto b) { return a.y < b.y; });
      mapItems_.push_back(Caption(scene_, QStringLiteral("ПДК"), OnScene(top),
                                  level.colour.darker(130), QPointF(4, -18)));
    }
  }
  if (maximum) {
    const QPointF at = OnScene(maximum->at);
    mapItems_.push_back(Dot(scene_, at, 3.5, kMaximumColour));
    mapItems_.push_back(Caption(scene_, maximum->text, at, kMaximumColour, QPointF(-6, 2)));
  }
  viewport()->update();
}

void PlanView::ClearMap() {
  for (QGraphicsItem* item : mapItems_) delete item;
  mapItems_.clear();
  levels_.clear();
  viewport()->update();
}

void PlanView::ShowAll() { Fit(planRect_.united(extent_)); }

void PlanView::Fit(const QRectF& sceneRect) {
  if (sceneRect.isEmpty()) return;
  const QRectF padded = sceneRect.adjusted(-sceneRect.width() * 0.02, -sceneRect.height() * 0.02,
                                           sceneRect.width() * 0.02, sceneRect.height() * 0.02);
  scene_.setSceneRect(padded.united(scene_.itemsBoundingRect()));
  fitInView(padded, Qt::KeepAspectRatio);
}

QRectF PlanView::VisiblePlan() const {
  const QRectF r = mapToScene(viewport()->rect()).boundingRect();
  return QRectF(r.left(), -r.bottom(), r.width(), r.height());
}

void PlanView::RenderPlan(QPainter& painter, const QRectF& target, const QRectF& plan) {
  scene_.render(&painter, target, QRectF(plan.left(), -plan.bottom(), plan.width(), plan.height()),
                Qt::KeepAspectRatio);
}

void PlanView::wheelEvent(QWheelEvent* event) {
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0) return;
  const double factor = std::pow(1.25, steps);
  scale(factor, factor);
  event->accept();
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
  QGraphicsView::mouseMoveEvent(event);
  const QPointF p = mapToScene(event->position().toPoint());
  emit PointerAt(p.x(), -p.y());
}

void PlanView::leaveEvent(QEvent* event) {
  QGraphicsView::leaveEvent(event);
  emit PointerLeft();
}

void PlanView::drawForeground(QPainter* painter, const QRectF&) {
  const double metresPerPixel = 1 / std::max(transform().m11(), 1e-12);
  painter->save();
  painter->setWorldTransform(QTransform());
  DrawOverlay(*painter, QRectF(viewport()->rect()), metresPerPixel, levels_);
  painter->restore();
}

void PlanView::DrawOverlay(QPainter& painter, const QRectF& area, double metresPerUnit,
                           const std::vector<MapLevel>& levels) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetricsF metrics(painter.font());
  const double line = metrics.height();
  const double margin = line * 0.8;

  // The north arrow, top left: the plan's north is up.
  const QPointF tip(area.left() + margin + line * 0.6, area.top() + margin);
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(line * 0.55, line * 1.6));
  arrow.lineTo(tip + QPointF(0, line * 1.2));
  arrow.lineTo(tip + QPointF(-line * 0.55, line * 1.6));
  arrow.closeSubpath();
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::black);
  painter.drawPath(arrow);
  painter.drawText(QRectF(tip.x() - line, tip.y() + line * 1.7, 2 * line, line), Qt::AlignCenter,
                   QStringLiteral("С"));

  // The scale bar, bottom left: a round length about a fifth of the width.
  const double metres = RoundLength(area.width() * 0.2 * metresPerUnit);
  const double length = metres / metresPerUnit;
  const QPointF start(area.left() + margin, area.bottom() - margin);
  const QString label = Text(NumberText(metres, DecimalSeparator())) + QStringLiteral(" м");
  const QRectF labelBox(start.x(), start.y() - line * 1.6,
                        length + metrics.horizontalAdvance(label), line);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 200));
  painter.drawRect(labelBox.adjusted(-3, -2, 3, line * 0.9));
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(start, start + QPointF(length, 0));
  painter.drawLine(start, start + QPointF(0, -line * 0.4));
  painter.drawLine(start + QPointF(length, 0), start + QPointF(length, -line * 0.4));
  painter.setPen(Qt::black);
  painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter, label);

  // The legend, top right: the levels in shares of the ПДК.
  if (!levels.empty()) {
    const QString title = QStringLiteral("Доли ПДК");
    double textWidth = metrics.horizontalAdvance(title);
    std::vector<QString> texts;
    for (const MapLevel& level : levels) {
      QString text = Text(NumberText(level.share, DecimalSeparator()));
      if (level.onePdk) text += QStringLiteral(" (ПДК)");
      textWidth = std::max(textWidth, metrics.horizontalAdvance(text));
      texts.push_back(text);
    }
    const double swatch = line * 1.6;
    const double width = swatch + line * 0.5 + textWidth + line;
    const QRectF box(area.right() - margin - width, area.top() + margin, width,
                     line * (static_cast<double>(levels.size()) + 1.6));
    painter.setPen(QPen(Qt::gray, 1));
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(box);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left() + line * 0.5, box.top() + line * 0.3, width, line),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      // The highest level first, as the colours climb.
      const std::size_t at = levels.size() - 1 - k;
      const double y = box.top() + line * (1.3 + static_cast<double>(k)) + line / 2;
      painter.setPen(QPen(levels[at].colour, levels[at].width));
      painter.drawLine(QPointF(box.left() + line * 0.5, y), QPointF(box.left() + swatch, y));
      painter.setPen(Qt::black);
      painter.drawText(
          QRectF(box.left() + swatch + line * 0.5, y - line / 2, textWidth + line, line),
          Qt::AlignLeft | Qt::AlignVCenter, texts[at]);
    }
  }
  painter.restore();
}

}  // namespace mirtal
