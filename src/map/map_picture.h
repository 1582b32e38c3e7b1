#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "map/map_model.h"
#include "map/map_labels.h"
#include "map/map_points.h"
#include "map/plan.h"

class QPainter;
class QPaintDevice;

namespace mirtal {

// One level of the map's isolines as it is drawn and listed in the legend.
struct MapLevel {
  double share = 0;  // of the ПДК
  QColor colour;
  double width = 1.5;   // pixels
  bool onePdk = false;  // the line of 1 ПДК: drawn thicker and labelled "ПДК"
  std::vector<Polyline> lines;
};

// The levels' pens: green through yellow to red as the level rises, 1 ПДК thicker.
std::vector<MapLevel> MapLevels(const std::vector<double>& shares);

struct MapMaximum {
  PlanPoint at;
  QString text;
};

// What the map shows, in the plan's metres: the one model that the screen, the picture and
// the report page draw alike.
struct MapPicture {
  QImage plan;
  double scale = 1;  // metres to a pixel of the plan
  std::vector<SiteSource> sources;
  std::vector<MapLevel> levels;  // with their lines
  bool withBackground = false;   // the levels are of the field with its background
  std::optional<MapMaximum> maximum;
  QRectF extent;  // the calculated area, x east and y north; empty before a map is calculated
  std::vector<MapZone> zones;
  std::vector<MapPoint> points;
  // The share of the ПДК with background each point is coloured by, once calculated; empty
  // before; and the legend's title of their colours.
  std::vector<double> pointShares;
  QString pointSharesTitle;

  // The plan's own area, x east and y north from its lower left corner.
  QRectF PlanArea() const;
  // The plan with its sources, its zones and its points.
  QRectF PlanAndSources() const;
  // That with the calculated area.
  QRectF Whole() const;
};

// Where a map goes on a painter: the plan about `centre`, `metresPerUnit` metres to the
// painter's unit, in `area`, north up. `pixel` is the painter's units to a screen pixel,
// which the pens and marks are measured in; `font` writes its texts.
struct MapPlacement {
  QRectF area;
  PlanPoint centre;  // at the middle of `area`
  double metresPerUnit = 1;
  double pixel = 1;
  QFont font;

  QPointF ToPainter(PlanPoint p) const;
  PlanPoint ToPlan(QPointF p) const;
};

// The part of `area` inside the coordinate frame, for the font on `device`.
QRectF FrameInside(const QRectF& area, const QFont& font, const QPaintDevice* device);

// A placement that shows the whole of `plan` (metres) inside the frame, with a margin.
MapPlacement FitPlacement(const QRectF& area, const QRectF& plan, double pixel, const QFont& font,
                          const QPaintDevice* device);

// A text of the map where it is written: the box is centred on it and turned with it.
struct MapText {
  enum Kind { kSource, kMaximum, kLevel, kPoint };
  Kind kind;
  QString text;
  LabelBox box;
  QColor colour;
  bool bold = false;
  std::optional<QPointF> leader;  // the marker of a name set off from it
};

// Where each part of a map lies on the painter, in its units.
struct MapLayout {
  QRectF inside;  // within the frame, where the plan is drawn
  std::vector<std::vector<std::vector<LabelPoint>>> lines;  // of each level, on the painter
  std::vector<QPointF> sources;                             // the markers inside
  std::vector<std::size_t> sourceIndex;                     // of each in the picture's sources
  std::optional<QPointF> maximum;
  std::vector<QPointF> points;             // the calculation points' marks inside
  std::vector<std::size_t> pointIndex;     // of each in the picture's points
  std::vector<MapText> texts;
  std::vector<LabelBox> marks;  // the markers, the north arrow, the scale bar and the legend
  QRectF arrow, scaleBar, legend;
  double scaleMetres = 0;
  double scaleLength = 0;
};

// The colour of a calculation point's mark for its largest share of the ПДК: green up to
// 0,8, amber up to 1, red above; grey before a calculation (nothing).
QColor PointColour(std::optional<double> share);

// How a zone's outline is drawn: the СЗЗ dash-dot dark red, a residential zone dashed blue
// over a light hatch.
QPen ZonePen(ZoneKind kind, double pixel);
QBrush ZoneBrush(ZoneKind kind);

// A source's name as the plan writes it: a name longer than a label carries is cut at its
// first full stop ("Источник №3. Дробление…" reads "Источник №3"); a shorter one is whole.
QString PlanLabel(const std::string& name);

// The corners of an area source's rectangle on the plan, in their order round it.
std::array<PlanPoint, 4> AreaCorners(const SiteSource& source);

// Lays a map out: the frame, the overlay, then the names of the sources and the maximum
// beside their markers and the levels along their lines, each where it covers nothing
// already placed and stays inside the frame.
MapLayout LayOutMap(const MapPicture& picture, const MapPlacement& placement,
                    const QPaintDevice* device);

// Draws the map as laid out: the plan, the calculated area's edge, the isolines with their
// labels, the sources and the maximum, the north arrow, the scale bar, the legend and the
// coordinate frame with its ticks in metres.
void DrawMap(QPainter& painter, const MapPicture& picture, const MapPlacement& placement);

}  // namespace mirtal
