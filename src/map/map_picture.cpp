/*
 * Paints a site's map through a QPainter: the plan image, zones, isolines, markers, names, overlay
 * and frame. A placement turns plan metres into painter units. LayOutMap first decides where
 * everything goes, handing markers, overlay boxes and lines to a LabelPlacer before the first text
 * is placed; DrawMap then asks it for that layout and paints from the bottom layer up. The
 * legend's rows are built by one function for both measuring and drawing, so box and contents
 * agree. Sizes follow the font's line height or the placement's pixel, so the same code suits a
 * screen and a page.
 */
#include "map/map_picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "map/shown_number.h"
#include "platform/controls.h"

namespace mirtal {
namespace {

const QColor kSourceColour(0, 0, 160);
const QColor kMaximumColour(120, 0, 120);
// This and the other sizes below are multiplied by the placement's `pixel` where they are used, so
// markers and label spacing keep their look on a device with finer dots.
constexpr double kSourceRadius = 4;  // pixels
constexpr double kMaximumRadius = 3.5;
constexpr double kPointHalf = 3.5;  // the half side of a calculation point's square
const QColor kPointNameColour(60, 60, 60);
constexpr double kLabelRepeat = 320;  // pixels along a line between two labels of it

// A length of 1, 2 or 5 times a power of ten, at most `about`; 0 for a plan beyond drawing.
double RoundLength(double about) {
  // Written as !(about > 0) so that a NaN is turned away along with zero and negatives; log10
  // below needs a positive finite value.
  if (!std::isfinite(about) || !(about > 0)) return 0;
  // For 730 the decade is 100, and 5 × 100 = 500 is the first product that fits, so 500 is
  // returned.
  const double decade = std::pow(10.0, std::floor(std::log10(about)));
  for (const double k : {5.0, 2.0, 1.0})
    if (k * decade <= about) return k * decade;
  // Reached when rounding in log10 and pow leaves the decade a hair above `about`; the decade
  // itself is then near enough.
  return decade;
}

// The least length of 1, 2 or 5 times a power of ten that is at least `about`; 0 as above.
double RoundStepUp(double about) {
  if (!std::isfinite(about) || !(about > 0)) return 0;
  // For 230 the decade is 100: 100 and 200 fall short, 500 is returned. The factor 10 serves
  // values such as 700, which go up to 1000.
  const double decade = std::pow(10.0, std::floor(std::log10(about)));
  for (const double k : {1.0, 2.0, 5.0, 10.0})
    if (k * decade >= about) return k * decade;
  return 10 * decade;
}

LabelBox BoxOf(const QRectF& r) { return UprightBox(r.left(), r.top(), r.width(), r.height()); }

// The four corners in order round the box, turned by its angle. The outline is left open: whoever
// adds it to a path closes it.
QPolygonF Polygon(const LabelBox& box) {
  QPolygonF polygon;
  for (const LabelPoint& p : box.Corners()) polygon << QPointF(p.x, p.y);
  return polygon;
}

// The text on the line itself, where room is scarce: the 1 ПДК line bears the name alone, while
// its legend row gives both figure and name.
QString LevelText(const MapLevel& level) {
  return level.onePdk ? QStringLiteral("ПДК") : ShownNumber(level.share);
}

QString LegendText(const MapLevel& level) {
  const QString share = ShownNumber(level.share);
  return level.onePdk ? share + QStringLiteral(" (ПДК)") : share;
}

QString LegendTitle(const MapPicture& picture) {
  return picture.withBackground ? QStringLiteral("Доли ПДК с фоном") : QStringLiteral("Доли ПДК");
}

// A row of the legend: a title, a level's line, a zone's outline or a point's mark.
struct LegendRow {
  // The kind says which of the other fields count: `level` for kLevel, `zone` for kZone, `colour`
  // for kPoint. The rest keep filler values.
  enum Kind { kTitle, kLevel, kZone, kPoint } kind;
  QString text;
  // Points into the picture's own levels, so the rows must not outlive the picture or a change to
  // that vector.
  const MapLevel* level = nullptr;
  ZoneKind zone = ZoneKind::kSzz;
  QColor colour;
};

// The legend from the top: the levels, the highest first as the colours climb, the kinds of
// zone drawn, then the points' colours once they are calculated.
std::vector<LegendRow> LegendRows(const MapPicture& picture) {
  // LayOutOverlay calls this to size the legend's box and DrawOverlay to fill it. Both must see
  // the same rows in the same order, so a new kind of row belongs here and in DrawOverlay's
  // switch.
  std::vector<LegendRow> rows;
  if (!picture.levels.empty()) {
    rows.push_back({LegendRow::kTitle, LegendTitle(picture), nullptr, ZoneKind::kSzz, QColor()});
    for (auto level = picture.levels.rbegin(); level != picture.levels.rend(); ++level)
      rows.push_back({LegendRow::kLevel, LegendText(*level), &*level, ZoneKind::kSzz, QColor()});
  }
  for (const ZoneKind kind : {ZoneKind::kSzz, ZoneKind::kResidential}) {
    // One row for a kind however many zones of it there are, and none for a kind that the picture
    // lacks.
    if (std::none_of(picture.zones.begin(), picture.zones.end(),
                     [&](const MapZone& z) { return z.kind == kind; }))
      continue;
    rows.push_back({LegendRow::kZone,
                    kind == ZoneKind::kSzz ? QStringLiteral("граница СЗЗ")
                                           : QStringLiteral("жилая зона"),
                    nullptr, kind, QColor()});
  }
  if (picture.points.empty()) return rows;
  // Before the shares are calculated the points are all drawn grey, so one grey row explains them
  // and no title is needed.
  if (picture.pointShares.empty()) {
    rows.push_back({LegendRow::kPoint, QStringLiteral("расчётная точка"), nullptr,
                    ZoneKind::kSzz, PointColour(std::nullopt)});
    return rows;
  }
  rows.push_back({LegendRow::kTitle, picture.pointSharesTitle, nullptr, ZoneKind::kSzz, QColor()});
  // The values 0.8, 1 and 2 are samples, one from each band of PointColour, so the legend takes
  // its colours from the same place as the points. If the bands there move, these samples and
  // texts must follow.
  rows.push_back({LegendRow::kPoint, QStringLiteral("не более 0,8"), nullptr, ZoneKind::kSzz,
                  PointColour(0.8)});
  rows.push_back({LegendRow::kPoint, QStringLiteral("от 0,8 до 1"), nullptr, ZoneKind::kSzz,
                  PointColour(1)});
  rows.push_back({LegendRow::kPoint, QStringLiteral("больше 1"), nullptr, ZoneKind::kSzz,
                  PointColour(2)});
  return rows;
}

QFont Bold(QFont font) {
  font.setBold(true);
  return font;
}

// The levels in the order their labels are placed: 1 ПДК first, then from the highest down,
// as the small rings near the sources have the least room.
std::vector<std::size_t> LabelOrder(const std::vector<MapLevel>& levels) {
  // Sorts indices and not the levels, since an index also serves as the level's group in the
  // placer and its place in the layout's lines. Shares 0.5, 1, 2 and 5 give the order 1, 3, 2, 0.
  std::vector<std::size_t> order(levels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (levels[a].onePdk != levels[b].onePdk) return levels[a].onePdk;
    return levels[a].share > levels[b].share;
  });
  return order;
}

// The overlay's corners: the north arrow top left, the scale bar bottom left, the legend
// top right.
void LayOutOverlay(const MapPicture& picture, const MapPlacement& placement,
                   const QFontMetricsF& metrics, MapLayout& layout) {
  const QRectF& inside = layout.inside;
  const double line = metrics.height();
  const double margin = line * 0.6;
  layout.arrow = QRectF(inside.left() + margin, inside.top() + margin, line * 1.3, line * 2.8);

  // A fifth of the frame's width in metres, rounded down. A frame 800 units wide at 2 m per unit
  // gives 320 m, so the bar stands for 200 m and is 100 units long.
  layout.scaleMetres = RoundLength(inside.width() * 0.2 * placement.metresPerUnit);
  layout.scaleLength = layout.scaleMetres / placement.metresPerUnit;
  const double labelWidth =
      metrics.horizontalAdvance(WithUnit(ShownNumber(layout.scaleMetres), QStringLiteral("м")));
  // As wide as the longer of bar and figure, since a short bar may have a longer text above it;
  // the extra half line is the margin on both sides.
  layout.scaleBar = QRectF(inside.left() + margin, inside.bottom() - margin - line * 1.8,
                           std::max(layout.scaleLength, labelWidth) + line * 0.5, line * 1.8);

  const std::vector<LegendRow> rows = LegendRows(picture);
  if (rows.empty()) return;
  double width = 0;
  // DrawOverlay starts a title half a line from the left and other texts 2.1 lines from it, after
  // the sample. Adding 1.5 and 3.1 therefore leaves one line free on the right in both cases.
  for (const LegendRow& row : rows)
    width = std::max(width, metrics.horizontalAdvance(row.text) +
                                (row.kind == LegendRow::kTitle ? line * 1.5 : line * 3.1));
  // One text line per row and 0.3 of a line above the first and below the last; DrawOverlay's row
  // positions start from that same 0.3.
  layout.legend = QRectF(inside.right() - margin - width, inside.top() + margin, width,
                         line * (static_cast<double>(rows.size()) + 0.6));
}

void DrawOverlay(QPainter& painter, const MapPicture& picture, const MapLayout& layout,
                 double pixel) {
  // Must match the line height LayOutOverlay measured with, or the contents would not fit their
  // boxes. It does because DrawMap sets the placement's font on the painter and lays out for the
  // painter's device.
  const double line = QFontMetricsF(painter.font(), painter.device()).height();

  // The north arrow: the plan's north is up.
  const QRectF& a = layout.arrow;
  // The arrow's tip and tail corners, with a notch between them at 1.2 lines; the letter takes the
  // line from 1.7 to 2.7, just within the 2.8 lines set aside.
  const QPointF tip(a.center().x(), a.top());
  QPainterPath arrow;
  arrow.moveTo(tip);
  arrow.lineTo(tip + QPointF(line * 0.55, line * 1.6));
  arrow.lineTo(tip + QPointF(0, line * 1.2));
  arrow.lineTo(tip + QPointF(-line * 0.55, line * 1.6));
  arrow.closeSubpath();
  painter.setPen(QPen(Qt::black, pixel));
  painter.setBrush(Qt::black);
  painter.drawPath(arrow);
  painter.drawText(QRectF(a.left(), tip.y() + line * 1.7, a.width(), line), Qt::AlignCenter,
                   QStringLiteral("С"));

  // The scale bar: a round length about a fifth of the width, its length written above it.
  if (layout.scaleMetres > 0) {
    const QRectF& s = layout.scaleBar;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 210));
    painter.drawRect(s);
    const QPointF start(s.left() + line * 0.25, s.bottom() - line * 0.45);
    painter.setPen(QPen(Qt::black, 2 * pixel));
    painter.drawLine(start, start + QPointF(layout.scaleLength, 0));
    painter.drawLine(start, start + QPointF(0, -line * 0.4));
    painter.drawLine(start + QPointF(layout.scaleLength, 0),
                     start + QPointF(layout.scaleLength, -line * 0.4));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(start.x(), s.top(), s.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     WithUnit(ShownNumber(layout.scaleMetres), QStringLiteral("м")));
  }

  const std::vector<LegendRow> rows = LegendRows(picture);
  if (rows.empty()) return;
  const QRectF& box = layout.legend;
  painter.setPen(QPen(Qt::gray, pixel));
  painter.setBrush(QColor(255, 255, 255, 225));
  painter.drawRect(box);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const LegendRow& row = rows[k];
    // The middle of row k: the first lies 0.8 of a line below the box's top, each next one a line
    // lower.
    const double y = box.top() + line * (0.3 + static_cast<double>(k)) + line / 2;
    const QPointF from(box.left() + line * 0.5, y), to(box.left() + line * 1.6, y);
    switch (row.kind) {
      case LegendRow::kTitle:
        painter.setPen(Qt::black);
        painter.drawText(QRectF(box.left() + line * 0.5, y - line / 2, box.width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter, row.text);
        // Leaves the switch and goes to the next row: a title has written its own text at the
        // left, and the text call after the switch would write it again, shifted right.
        continue;
      case LegendRow::kLevel:
        painter.setPen(QPen(row.level->colour, row.level->width * pixel));
        painter.drawLine(from, to);
        break;
      case LegendRow::kZone:
        painter.setPen(ZonePen(row.zone, pixel));
        painter.setBrush(ZoneBrush(row.zone));
        painter.drawRect(QRectF(from.x(), y - line * 0.3, to.x() - from.x(), line * 0.6));
        break;
      case LegendRow::kPoint: {
        const double half = kPointHalf * pixel;
        painter.setPen(QPen(Qt::black, pixel));
        painter.setBrush(row.colour);
        painter.drawRect(QRectF((from.x() + to.x()) / 2 - half, y - half, 2 * half, 2 * half));
        break;
      }
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(box.left() + line * 2.1, y - line / 2, box.width(), line),
                     Qt::AlignLeft | Qt::AlignVCenter, row.text);
  }
}

// The frame round the plan, with ticks in metres along its edges as a site plan has them:
// x written under the bottom edge, y up the left one.
void DrawFrame(QPainter& painter, const MapPlacement& placement, const QRectF& inside) {
  // Called with clipping off, since the ticks and figures lie outside `inside`, in the strip that
  // FrameInside keeps for them.
  const QFontMetricsF metrics(painter.font(), painter.device());
  const double line = metrics.height();
  const double tick = line * 0.35;
  const double pixel = placement.pixel;
  painter.setPen(QPen(Qt::black, pixel));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(inside);

  // Painter y runs down, so the bottom left corner holds the smallest plan x and y and the top
  // right the largest.
  const PlanPoint low = placement.ToPlan(inside.bottomLeft());
  const PlanPoint high = placement.ToPlan(inside.topRight());
  // The largest coordinate in size, at least 1000, measured below with a minus sign: the width to
  // allow for a figure along either edge.
  const double far =
      std::max({std::fabs(low.x), std::fabs(high.x), std::fabs(low.y), std::fabs(high.y), 1000.0});
  if (!std::isfinite(far)) return;
  const double widest = metrics.horizontalAdvance(ShownNumber(-far));
  // The metres that the widest figure and a gap of 1.5 lines take up, rounded up to a round step.
  // A figure of 40 units with lines of 14 needs 61 units; at 2 m per unit that is 122 m, so the
  // step is 200 m.
  const double step = RoundStepUp((widest + line * 1.5) * placement.metresPerUnit);
  if (step == 0) return;

  const QString xUnit = QStringLiteral("x, м"), yUnit = QStringLiteral("y, м");
  const QRectF xUnitBox(inside.right() - metrics.horizontalAdvance(xUnit),
                        inside.bottom() + tick + pixel, metrics.horizontalAdvance(xUnit), line);
  painter.drawText(xUnitBox, Qt::AlignRight | Qt::AlignTop, xUnit);
  // Minus infinity lets the first figure pass the test against a neighbour it does not have.
  double lastRight = -INFINITY;
  // Starts at the first multiple of the step inside the frame: from 130 m with a step of 200 m, k
  // is 1 and the first tick stands at 200 m. Multiplying by k afresh keeps rounding errors from
  // adding up along the edge. Each multiple gets its ticks even when its figure is left out.
  for (double k = std::ceil(low.x / step); k * step <= high.x; ++k) {
    const double x = placement.ToPainter({k * step, 0}).x();
    painter.drawLine(QPointF(x, inside.bottom()), QPointF(x, inside.bottom() + tick));
    painter.drawLine(QPointF(x, inside.top()), QPointF(x, inside.top() - tick));
    const QString text = ShownNumber(k * step);
    const double w = metrics.horizontalAdvance(text);
    const QRectF box(x - w / 2, inside.bottom() + tick + pixel, w, line);
    // A figure goes only where it is whole and clear of its neighbour and the unit.
    if (box.left() < placement.area.left() || box.left() < lastRight + line * 0.5 ||
        box.right() > xUnitBox.left() - line * 0.5)
      continue;
    painter.drawText(box, Qt::AlignCenter, text);
    lastRight = box.right();
  }

  // Up the left edge, the figures turned to read from below.
  const double yUnitWidth = metrics.horizontalAdvance(yUnit);
  const double column = inside.left() - tick - pixel - line / 2;
  // Moves the origin to the figure's centre and turns it a quarter counter-clockwise, so the
  // text's width runs along the edge. The save and restore keep the turn from reaching the next
  // tick.
  auto writeUp = [&](const QString& text, double y) {
    painter.save();
    painter.translate(column, y);
    painter.rotate(-90);
    painter.drawText(QRectF(-metrics.horizontalAdvance(text) / 2, -line / 2,
                            metrics.horizontalAdvance(text), line),
                     Qt::AlignCenter, text);
    painter.restore();
  };
  writeUp(yUnit, inside.top() + yUnitWidth / 2);
  double lastTop = INFINITY;
  // Goes up the plan, so painter y falls with each step; that is why the neighbour is remembered
  // by its top end and the first one starts from plus infinity.
  for (double k = std::ceil(low.y / step); k * step <= high.y; ++k) {
    const double y = placement.ToPainter({0, k * step}).y();
    painter.drawLine(QPointF(inside.left(), y), QPointF(inside.left() - tick, y));
    painter.drawLine(QPointF(inside.right(), y), QPointF(inside.right() + tick, y));
    const QString text = ShownNumber(k * step);
    const double half = metrics.horizontalAdvance(text) / 2;
    // A turned figure reaches `half` above and below its tick. It is left out where it would pass
    // the area's bottom, come within half a line of the figure below, or near the unit at the top.
    if (y + half > placement.area.bottom() || y + half > lastTop - line * 0.5 ||
        y - half < inside.top() + yUnitWidth + line * 0.5)
      continue;
    writeUp(text, y);
    lastTop = y - half;
  }
}

void DrawText(QPainter& painter, const MapText& text, const QFont& font) {
  painter.save();
  painter.setFont(text.bold ? Bold(font) : font);
  painter.translate(text.box.centre.x, text.box.centre.y);
  // The box's angle and QPainter's rotation both run clockwise on a y-down surface, so the radians
  // need just turning into degrees. After this the box is upright about the origin.
  painter.rotate(text.box.angle * 180 / std::numbers::pi);
  const QRectF box(-text.box.halfWidth, -text.box.halfHeight, 2 * text.box.halfWidth,
                   2 * text.box.halfHeight);
  painter.setPen(Qt::NoPen);
  // A white veil behind the text, thinner for a level's label because the isolines are already cut
  // away beneath it, and denser for names, which may lie over lines.
  painter.setBrush(QColor(255, 255, 255, text.kind == MapText::kLevel ? 150 : 200));
  painter.drawRect(box);
  painter.setPen(text.colour);
  painter.drawText(box, Qt::AlignCenter, text.text);
  painter.restore();
}

// The rectangle widened to hold the point (a rectangle of no size would not widen it).
QRectF WithPoint(const QRectF& r, double x, double y) {
  return QRectF(QPointF(std::min(r.left(), x), std::min(r.top(), y)),
                QPointF(std::max(r.right(), x), std::max(r.bottom(), y)));
}

// Asks whether the area's extent in metres, and the centre plus it, are still finite; a NaN fails
// too. LayOutMap and DrawMap both test with it, so the near-empty layout goes with a blank white
// sheet.
bool Drawable(const MapPlacement& p) {
  const double span = std::max(p.area.width(), p.area.height()) * p.metresPerUnit;
  return std::isfinite(span) && p.metresPerUnit > 0 && std::isfinite(p.centre.x + span) &&
         std::isfinite(p.centre.y + span);
}

}  // namespace

std::vector<MapLevel> MapLevels(const std::vector<double>& shares) {
  std::vector<MapLevel> levels;
  const std::size_t n = shares.size();
  for (std::size_t k = 0; k < n; ++k) {
    MapLevel level;
    level.share = shares[k];
    // The level's place in the list, not its share, sets the colour: hue goes from a third of the
    // circle, green, to zero, red. Three levels come out green, yellow and red; a single one is
    // red. The shares should come in ascending order for the colours to climb with them.
    const double rise = n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 1.0;
    level.colour = QColor::fromHsvF(static_cast<float>((1 - rise) / 3), 1.0f, 0.85f);
    // An exact comparison: a share must be 1 itself, not merely near it, to get the name, the
    // thick line and the first place among the labels.
    level.onePdk = shares[k] == 1;
    level.width = level.onePdk ? 3.5 : 1.5;
    levels.push_back(level);
  }
  return levels;
}

QColor PointColour(std::optional<double> share) {
  // Grey stands for a point without a calculated share. The bands include their upper ends, so 0.8
  // is still green and 1 still amber.
  if (!share) return {150, 150, 150};
  if (*share <= 0.8) return {0, 160, 60};
  if (*share <= 1) return {240, 170, 0};
  return {220, 0, 0};
}

QPen ZonePen(ZoneKind kind, double pixel) {
  // Qt measures dashes in pen widths, so scaling the width by `pixel` scales the dash pattern with
  // it. The map and its legend both take this pen.
  QPen pen = kind == ZoneKind::kSzz ? QPen(QColor(150, 0, 0), 2 * pixel, Qt::DashDotLine)
                                    : QPen(QColor(0, 60, 200), 1.5 * pixel, Qt::DashLine);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

QBrush ZoneBrush(ZoneKind kind) {
  if (kind == ZoneKind::kSzz) return Qt::NoBrush;
  return QBrush(QColor(0, 60, 200, 70), Qt::BDiagPattern);
}

// In metres with y to the north, so the QRectF's top() is the plan's southern edge and bottom()
// its northern one; code that passes these corners to the painter swaps them.
QRectF MapPicture::PlanArea() const { return {0, 0, plan.width() * scale, plan.height() * scale}; }

QRectF MapPicture::PlanAndSources() const {
  // Starts from the plan's rectangle; without an image that is the bare point (0, 0), so the
  // origin stays in view. Area sources add their corners as well, since these may reach past the
  // plan while the centre does not.
  QRectF r = PlanArea();
  for (const SiteSource& s : sources) {
    r = WithPoint(r, s.X, s.Y);
    if (s.kind == SourceKind::kArea)
      for (const PlanPoint& p : AreaCorners(s)) r = WithPoint(r, p.x, p.y);
  }
  for (const MapZone& z : zones)
    for (const PlanPoint& p : z.vertices) r = WithPoint(r, p.x, p.y);
  for (const MapPoint& p : points) r = WithPoint(r, p.x, p.y);
  return r;
}

QString PlanLabel(const std::string& name) {
  constexpr qsizetype kLongest = 30;  // characters
  const QString text = Text(name);
  // Names of up to 30 characters stay whole. A longer one is cut before its first full stop, so a
  // long name starting with "12." is shown as 12; with no full stop, or one at the very start, it
  // stays whole.
  if (text.size() <= kLongest) return text;
  const qsizetype stop = text.indexOf(u'.');
  return stop > 0 ? text.left(stop) : text;
}

std::array<PlanPoint, 4> AreaCorners(const SiteSource& s) {
  // Half the length along axis a and half the width along axis b, from the centre. The corners go
  // round the rectangle, so a polygon through them does not cross itself. A 40 by 20 m source at
  // (100, 50) with axes (1, 0) and (0, 1) gives (80, 40), (120, 40), (120, 60), (80, 60).
  const AreaAxes a = AxesOf(s.rotation);
  const double l = s.length / 2, w = s.width / 2;
  return {{{s.X - a.ax * l - a.bx * w, s.Y - a.ay * l - a.by * w},
           {s.X + a.ax * l - a.bx * w, s.Y + a.ay * l - a.by * w},
           {s.X + a.ax * l + a.bx * w, s.Y + a.ay * l + a.by * w},
           {s.X - a.ax * l + a.bx * w, s.Y - a.ay * l + a.by * w}}};
}

QRectF MapPicture::Whole() const {
  QRectF r = PlanAndSources();
  if (!extent.isEmpty()) r = r.united(extent);
  if (maximum) r = WithPoint(r, maximum->at.x, maximum->at.y);
  return r;
}

QPointF MapPlacement::ToPainter(PlanPoint p) const {
  // The placement's centre falls on the middle of the whole area, not of the frame. With that
  // middle at (400, 300), centre (1000, 500) and 2 m per unit, the plan's (1100, 600) goes to
  // (450, 250): north is up, so y is subtracted. ToPlan undoes exactly this.
  const QPointF middle = area.center();
  return {middle.x() + (p.x - centre.x) / metresPerUnit,
          middle.y() - (p.y - centre.y) / metresPerUnit};
}

PlanPoint MapPlacement::ToPlan(QPointF p) const {
  const QPointF middle = area.center();
  return {centre.x + (p.x() - middle.x()) * metresPerUnit,
          centre.y - (p.y() - middle.y()) * metresPerUnit};
}

QRectF FrameInside(const QRectF& area, const QFont& font, const QPaintDevice* device) {
  // The left and bottom edges get 1.6 lines for a tick and a row of figures, the others 0.6 for
  // ticks alone. With lines of 20 units that is 32 and 12.
  const double line = QFontMetricsF(font, device).height();
  return area.adjusted(line * 1.6, line * 0.6, -line * 0.6, -line * 1.6);
}

MapPlacement FitPlacement(const QRectF& area, const QRectF& plan, double pixel, const QFont& font,
                          const QPaintDevice* device) {
  MapPlacement p;
  p.area = area;
  p.pixel = pixel;
  p.font = font;
  const QRectF inside = FrameInside(area, font, device);
  // Four per cent of free space on each side, so that markers at the plan's edge do not sit on the
  // frame.
  const QRectF shown = plan.adjusted(-plan.width() * 0.04, -plan.height() * 0.04,
                                     plan.width() * 0.04, plan.height() * 0.04);
  // The larger ratio, so that both directions fit: 1080 by 540 m in a frame of 540 by 540 units
  // needs 2 and 1 m per unit, and 2 is taken.
  p.metresPerUnit = std::max(shown.width() / inside.width(), shown.height() / inside.height());
  // A plan of no size gives zero, which ToPainter would divide by; this form catches a NaN as
  // well.
  if (!(p.metresPerUnit > 0)) p.metresPerUnit = 1;
  // The plan's middle at the middle of the frame, which lies off the area's own.
  const QPointF off = inside.center() - area.center();
  // Solves ToPainter for the centre that sends the plan's middle to the frame's middle. The signs
  // differ because plan y runs up and painter y down.
  p.centre = {shown.center().x() - off.x() * p.metresPerUnit,
              shown.center().y() + off.y() * p.metresPerUnit};
  return p;
}

MapLayout LayOutMap(const MapPicture& picture, const MapPlacement& placement,
                    const QPaintDevice* device) {
  MapLayout layout;
  // A plan beyond the doubles' range (sources a googol apart) has no place on a painter.
  if (!Drawable(placement)) {
    // `lines` stays empty here, so a caller must check the placement before indexing it by level,
    // as DrawMap does.
    layout.inside = FrameInside(placement.area, placement.font, device);
    return layout;
  }
  const QFontMetricsF metrics(placement.font, device);
  const QFontMetricsF boldMetrics(Bold(placement.font), device);
  const double line = metrics.height();
  const double px = placement.pixel;
  layout.inside = FrameInside(placement.area, placement.font, device);
  LayOutOverlay(picture, placement, metrics, layout);
  LabelPlacer placer(BoxOf(layout.inside));
  for (const QRectF& r : {layout.arrow, layout.scaleBar, layout.legend})
    if (!r.isEmpty()) layout.marks.push_back(BoxOf(r));

  // The callers pass a radius one pixel larger than the marker, so that a label also keeps clear
  // of its outline.
  auto mark = [&](QPointF at, double radius) {
    layout.marks.push_back(UprightBox(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius));
  };
  // Runs in step with layout.sources: the same k names the source and its place on the painter. A
  // source outside the frame is in neither, and sourceIndex leads back to the picture's list.
  std::vector<const SiteSource*> shown;
  for (std::size_t k = 0; k < picture.sources.size(); ++k) {
    const SiteSource& s = picture.sources[k];
    const QPointF at = placement.ToPainter({s.X, s.Y});
    if (!layout.inside.contains(at)) continue;
    shown.push_back(&s);
    layout.sources.push_back(at);
    layout.sourceIndex.push_back(k);
    mark(at, (kSourceRadius + 1) * px);
  }
  if (picture.maximum) {
    const QPointF at = placement.ToPainter(picture.maximum->at);
    if (layout.inside.contains(at)) {
      layout.maximum = at;
      mark(at, (kMaximumRadius + 1) * px);
    }
  }
  for (std::size_t k = 0; k < picture.points.size(); ++k) {
    const QPointF at = placement.ToPainter({picture.points[k].x, picture.points[k].y});
    if (!layout.inside.contains(at)) continue;
    layout.points.push_back(at);
    layout.pointIndex.push_back(k);
    mark(at, (kPointHalf + 1) * px);
  }
  // All marks are blocked before any text is placed; otherwise an early name could cover a marker
  // that comes later in the list.
  for (const LabelBox& box : layout.marks) placer.Block(box);

  // Only what passes over the frame is drawn and labelled, to the pixel.
  const LabelBox reach = BoxOf(layout.inside.adjusted(-line, -line, line, line));
  // One entry per level even when nothing of it is in view, so that lines[k] belongs to
  // picture.levels[k].
  layout.lines.resize(picture.levels.size());
  for (std::size_t k = 0; k < picture.levels.size(); ++k) {
    for (const Polyline& plan : picture.levels[k].lines) {
      std::vector<LabelPoint> points;
      points.reserve(plan.size());
      for (const PlanPoint& p : plan) {
        const QPointF q = placement.ToPainter(p);
        points.push_back({q.x(), q.y()});
      }
      for (std::vector<LabelPoint>& piece : LinePieces(points, reach, px)) {
        // The placer reads the piece before the next statement moves it away; the two cannot
        // change places.
        placer.AddLine(piece, static_cast<int>(k));
        layout.lines[k].push_back(std::move(piece));
      }
    }
  }
  // The zones' outlines, which labels had rather not cross.
  for (const MapZone& zone : picture.zones) {
    // The ring is closed by repeating its first vertex. Its group is one past the last level's, so
    // to every level's labels it counts as another group's line. It goes to the placer alone:
    // DrawMap draws the outline from the vertices.
    std::vector<LabelPoint> ring;
    for (const PlanPoint& p : zone.vertices) {
      const QPointF q = placement.ToPainter(p);
      ring.push_back({q.x(), q.y()});
    }
    if (ring.size() < 2) continue;
    ring.push_back(ring.front());
    for (std::vector<LabelPoint>& piece : LinePieces(ring, reach, px))
      placer.AddLine(piece, static_cast<int>(picture.levels.size()));
  }
  // A name beside its marker; where every place is taken a source's name goes to the first
  // that is whole inside, since a source must keep its name.
  auto name = [&](MapText::Kind kind, const QString& text, QPointF at, const QColor& colour,
                  const std::vector<int>& order) {
    // Two pixels of air on each side of the text.
    const double w = metrics.horizontalAdvance(text) + 4 * px;
    // Beside the marker, then farther off with a leader to it; across no isoline while it can.
    std::vector<LabelBox> candidates;
    std::size_t near = 0;
    // With a pixel of 1 and lines of 14 the gaps are 6, 20 and 41 units.
    for (const double gap : {6 * px, 6 * px + line, 6 * px + 2.5 * line}) {
      const std::vector<LabelBox> all = BesidePoint({at.x(), at.y()}, w, line, gap);
      // Within one gap the places that cross no line come first, then those that do, each set in
      // the caller's order. A near place over a line is thus tried before a farther clear one.
      for (const bool crossing : {false, true})
        for (const int k : order)
          if (placer.CrossesLine(all[static_cast<std::size_t>(k)], -1) == crossing)
            candidates.push_back(all[static_cast<std::size_t>(k)]);
      // Set after the first gap, to the number of places beside the marker: six, as the order
      // lists each place once. Candidates from there on need a leader.
      if (near == 0) near = candidates.size();
    }
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      // One candidate at a time, because Place returns the box without its index, and the index
      // tells whether a leader is needed.
      if (!placer.Place({candidates[k]})) continue;
      layout.texts.push_back({kind, text, candidates[k], colour, false,
                              k >= near ? std::optional<QPointF>(at) : std::nullopt});
      return;
    }
    if (kind != MapText::kSource) return;
    for (std::size_t k = 0; k < near; ++k) {
      if (!Inside(candidates[k], BoxOf(layout.inside))) continue;
      // This box overlaps something, so Place would refuse it; blocking it by hand still keeps
      // later texts off it.
      placer.Block(candidates[k]);
      layout.texts.push_back({kind, text, candidates[k], colour, false, std::nullopt});
      return;
    }
  };
  auto levelLabels = [&](std::size_t k) {
    const MapLevel& level = picture.levels[k];
    const QString text = LevelText(level);
    const QFontMetricsF& m = level.onePdk ? boldMetrics : metrics;
    // Measured in the weight the text is drawn in, as the bold figure is wider, with three pixels
    // of air on each side.
    const double w = m.horizontalAdvance(text) + 6 * px;
    std::vector<LabelBox> boxes =
        placer.PlaceAlong(layout.lines[k], static_cast<int>(k), w, line, kLabelRepeat * px);
    // The 1 ПДК line keeps its name even where it is too small to carry it: beside it.
    if (boxes.empty() && level.onePdk && !layout.lines[k].empty()) {
      // Longest here means having the most points after thinning, not the greatest measured
      // length.
      const auto& longest =
          *std::max_element(layout.lines[k].begin(), layout.lines[k].end(),
                            [](const auto& a, const auto& b) { return a.size() < b.size(); });
      if (const auto box = placer.Place(BesideLine(longest, w, line, 2 * px)))
        boxes.push_back(*box);
    }
    for (const LabelBox& box : boxes)
      layout.texts.push_back(
          {MapText::kLevel, text, box, level.colour.darker(150), level.onePdk, std::nullopt});
  };
  // The sources' names first, then the 1 ПДК line, the maximum and the other levels.
  for (std::size_t k = 0; k < shown.size(); ++k)
    name(MapText::kSource, PlanLabel(shown[k]->name), layout.sources[k], kSourceColour,
         {0, 1, 2, 3, 4, 5});
  const std::vector<std::size_t> order = LabelOrder(picture.levels);
  auto next = order.begin();
  // LabelOrder puts the 1 ПДК level first when there is one. It is labelled here and stepped over,
  // so the loop at the end takes up the remaining levels without labelling it twice.
  if (next != order.end() && picture.levels[*next].onePdk) levelLabels(*next++);
  // The maximum tries left below first, the side opposite to the sources' first choice, so that
  // when it lies close to a source the two names tend to part.
  if (layout.maximum)
    name(MapText::kMaximum, picture.maximum->text, *layout.maximum, kMaximumColour,
         {3, 1, 2, 0, 5, 4});
  // The points by their names, but of the boundary's many points only the worst one.
  std::optional<std::size_t> worst;
  // Bounded by both lists, so without shares there is no worst point. It is sought among all the
  // points, inside the frame or not, and on a tie the first one stays.
  for (std::size_t k = 0; k < picture.points.size() && k < picture.pointShares.size(); ++k)
    if (picture.points[k].kind == PointKind::kSzzBoundary &&
        (!worst || picture.pointShares[k] > picture.pointShares[*worst]))
      worst = k;
  for (std::size_t k = 0; k < layout.points.size(); ++k) {
    const std::size_t point = layout.pointIndex[k];
    // An empty `worst` equals no index, so before the calculation every boundary point goes
    // without a name; its marker is drawn all the same.
    if (picture.points[point].kind == PointKind::kSzzBoundary && point != worst) continue;
    name(MapText::kPoint, Text(picture.points[point].name), layout.points[k], kPointNameColour,
         {0, 1, 2, 3, 4, 5});
  }
  for (; next != order.end(); ++next) levelLabels(*next);
  return layout;
}

void DrawMap(QPainter& painter, const MapPicture& picture, const MapPlacement& placement) {
  painter.save();
  // Must come before the layout, since DrawOverlay and DrawFrame measure with the painter's font
  // while LayOutMap uses the placement's.
  painter.setFont(placement.font);
  const MapLayout layout = LayOutMap(picture, placement, painter.device());
  const double px = placement.pixel;
  if (!Drawable(placement)) {
    painter.fillRect(placement.area, Qt::white);
    painter.restore();
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(placement.area, Qt::white);
  painter.setClipRect(layout.inside);

  // Only the part of the plan inside the frame, so a plan zoomed far in stays cheap.
  const QRectF planArea = picture.PlanArea();
  // The plan's bottom() is its northern edge and lands at the top on the painter, where the image
  // has its first row.
  const QRectF onPainter(placement.ToPainter({planArea.left(), planArea.bottom()}),
                         placement.ToPainter({planArea.right(), planArea.top()}));
  const QRectF visible = onPainter.intersected(layout.inside);
  if (!picture.plan.isNull() && !visible.isEmpty()) {
    // Image pixels per painter unit. An image 2000 pixels wide shown over 1000 units gives 2, so a
    // visible part starting 300 units in is read from pixel 600.
    const double sx = picture.plan.width() / onPainter.width();
    const double sy = picture.plan.height() / onPainter.height();
    const QRectF source((visible.left() - onPainter.left()) * sx,
                        (visible.top() - onPainter.top()) * sy, visible.width() * sx,
                        visible.height() * sy);
    // Smoothing is for an image being shrunk; an enlarged one keeps its sharp pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, sx > 1);
    painter.drawImage(visible, picture.plan, source);
  }

  // An area source's rectangle under the lines, its marker at its centre.
  for (const SiteSource& s : picture.sources) {
    if (s.kind != SourceKind::kArea) continue;
    QPolygonF area;
    for (const PlanPoint& p : AreaCorners(s)) area << placement.ToPainter(p);
    painter.setPen(QPen(kSourceColour, px));
    painter.setBrush(QColor(kSourceColour.red(), kSourceColour.green(), kSourceColour.blue(), 40));
    painter.drawPolygon(area);
  }

  for (const MapZone& zone : picture.zones) {
    QPolygonF outline;
    for (const PlanPoint& p : zone.vertices) outline << placement.ToPainter(p);
    painter.setPen(ZonePen(zone.kind, px));
    painter.setBrush(ZoneBrush(zone.kind));
    if (outline.size() >= 3) {
      painter.drawPolygon(outline);
    } else {
      painter.drawPolyline(outline);  // a zone being clicked in, before its third vertex
    }
  }

  if (!picture.extent.isEmpty()) {
    // The edge of the calculated area, past which no line can go.
    QPen edge(QColor(150, 150, 150), px, Qt::DashLine);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(placement.ToPainter({picture.extent.left(), picture.extent.bottom()}),
                            placement.ToPainter({picture.extent.right(), picture.extent.top()})));
  }

  // The lines break under their labels: the labels lie inside the frame and apart, so the
  // frame with their boxes filled odd-even is the frame without them.
  QPainterPath open;
  // A point under a label lies in two outlines, an even number, and drops out. Were two labels to
  // overlap, their common part would lie in three and the lines would show through there.
  open.setFillRule(Qt::OddEvenFill);
  open.addRect(layout.inside);
  for (const MapText& text : layout.texts) {
    // Names and point labels do not break the lines; their veil is painted over them later.
    if (text.kind != MapText::kLevel) continue;
    open.addPolygon(Polygon(text.box));
    open.closeSubpath();
  }
  // The label gaps apply to the isolines alone: the restore after them brings back the plain frame
  // clip for leaders, markers and texts.
  painter.save();
  painter.setClipPath(open, Qt::IntersectClip);
  std::vector<std::size_t> order(picture.levels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // 1 ПДК over the others.
  std::stable_partition(order.begin(), order.end(),
                        [&](std::size_t k) { return !picture.levels[k].onePdk; });
  for (const std::size_t k : order) {
    QPainterPath path;
    for (const std::vector<LabelPoint>& line : layout.lines[k]) {
      // A new subpath for each piece, so separate pieces of a level are not joined by a stray
      // stroke.
      path.moveTo(line.front().x, line.front().y);
      for (std::size_t i = 1; i < line.size(); ++i) path.lineTo(line[i].x, line[i].y);
    }
    QPen pen(picture.levels[k].colour, picture.levels[k].width * px);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  }
  painter.restore();

  for (const MapText& text : layout.texts) {
    if (!text.leader) continue;
    // From the marker's edge to the nearest point of the text's box.
    const QRectF box(text.box.centre.x - text.box.halfWidth,
                     text.box.centre.y - text.box.halfHeight, 2 * text.box.halfWidth,
                     2 * text.box.halfHeight);
    // Clamping the marker's centre to the box gives the box's nearest point: from (100, 100) to a
    // box spanning 110 to 160 by 70 to 84 the leader ends at (110, 84).
    const QPointF end(std::clamp(text.leader->x(), box.left(), box.right()),
                      std::clamp(text.leader->y(), box.top(), box.bottom()));
    const QPointF along = end - *text.leader;
    // Not zero, since the marker's own mark was blocked and a placed text cannot cover its centre;
    // the division below relies on that.
    const double length = std::hypot(along.x(), along.y());
    painter.setPen(QPen(text.colour, px));
    painter.drawLine(*text.leader + along * (kSourceRadius * px / length), end);
  }
  auto dot = [&](QPointF at, double radius, const QColor& fill) {
    painter.setPen(QPen(Qt::white, px));
    painter.setBrush(fill);
    painter.drawEllipse(at, radius * px, radius * px);
  };
  for (const QPointF& at : layout.sources) dot(at, kSourceRadius, kSourceColour);
  if (layout.maximum) dot(*layout.maximum, kMaximumRadius, kMaximumColour);
  for (std::size_t k = 0; k < layout.points.size(); ++k) {
    // Shares are listed in the picture's order, while the layout holds just the points in view, so
    // the index must be translated first. A point without a share turns grey.
    const std::size_t point = layout.pointIndex[k];
    const double half = kPointHalf * px;
    painter.setPen(QPen(Qt::black, px));
    painter.setBrush(PointColour(point < picture.pointShares.size()
                                     ? std::optional<double>(picture.pointShares[point])
                                     : std::nullopt));
    painter.drawRect(QRectF(layout.points[k] - QPointF(half, half), QSizeF(2 * half, 2 * half)));
  }
  for (const MapText& text : layout.texts) DrawText(painter, text, placement.font);
  DrawOverlay(painter, picture, layout, px);

  // The frame's ticks and figures lie outside the clip used so far. The restore after it gives the
  // caller back its own clip, font and hints.
  painter.setClipping(false);
  DrawFrame(painter, placement, layout.inside);
  painter.restore();
}

}  // namespace mirtal
