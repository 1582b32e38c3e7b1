/*
 * Lays a map and its description out twice: as an A4 landscape PDF page and as a picture. Both
 * exports draw the map with DrawMap from a MapPlacement and then put a TitleBlock by it, whose
 * height has to be known before the rest can be placed. In the PDF, a rectangle holding the room
 * left in the text column is passed from paragraph to paragraph and shrinks from the top. Text is
 * measured against the device it will be painted on, since one font has different sizes in dots on
 * a page and on a screen.
 */
#include "map/map_report.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/numbers.h"
#include "map/map_picture.h"
#include "map/plan_view.h"
#include "map/shown_number.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "store/ini_file.h"

namespace mirtal {
namespace {

constexpr int kPdfResolution = 150;  // dots per inch
constexpr double kScreenResolution = 96;
constexpr int kPictureRatio = 2;  // the picture's pixels to the screen's

// Writes a paragraph at the top of `room` and takes its height off it.
void Paragraph(QPainter& painter, QRectF& room, const QString& text, const QFont& font) {
  painter.setFont(font);
  // Measured with the same flags and font as the drawing, so what is taken off the room is the
  // height of the wrapped text. Changing one call means changing the other.
  const QRectF used = painter.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text);
  painter.drawText(room, Qt::TextWordWrap | Qt::AlignLeft, text);
  room.setTop(used.bottom() + QFontMetricsF(font, painter.device()).height() * 0.35);
}

// Direction and speed are chosen independently, so four wordings are possible. An unset direction
// stands for all of them, an unset speed for the dangerous speeds up to u*.
QString WindText(const MapWind& wind) {
  const QString direction =
      wind.direction ? QStringLiteral("с направления %1°").arg(ShownNumber(*wind.direction))
                     : QStringLiteral("все направления");
  const QString speed =
      wind.speed ? QStringLiteral("скорость %1")
                       .arg(WithUnit(ShownNumber(*wind.speed), QStringLiteral("м/с")))
                 : QStringLiteral("опасные скорости до %1")
                       .arg(Equation(QStringLiteral("u*"),
                                     WithUnit(ShownNumber(wind.uStar), QStringLiteral("м/с"))));
  return direction + QStringLiteral(", ") + speed;
}

QString WeatherText(const MapWeather& w) {
  return QStringList{
      Equation(QStringLiteral("Tv"), WithUnit(ShownNumber(w.Tv), QStringLiteral("°C"))),
      Equation(QStringLiteral("A"), ShownNumber(w.A)),
      Equation(QStringLiteral("η"), ShownNumber(w.eta)),
      Equation(QStringLiteral("F"), ShownNumber(w.F))}
      .join(QStringLiteral(", "));
}

// The title block, as a drawing has it: the map's name over the rows of what it shows.
class TitleBlock {
 public:
  // `width` is in the device's logical units. The rows are settled here because the widest caption
  // sets the column for all of them; a site without a name gets no row.
  TitleBlock(const MapReport& report, const QFont& font, const QPaintDevice* device, double width)
      : font_(font), bold_(font), width_(width), device_(device) {
    bold_.setBold(true);
    heading_ = QStringLiteral("Карта приземных концентраций: %1").arg(report.field);
    if (!report.site.isEmpty()) rows_.emplace_back(QStringLiteral("Площадка:"), report.site);
    rows_.emplace_back(QStringLiteral("Метод:"), QStringLiteral("ОНД-86"));
    rows_.emplace_back(QStringLiteral("Погода:"), WeatherText(report.request.weather));
    rows_.emplace_back(QStringLiteral("Ветер:"), WindText(report.request.wind));
    rows_.emplace_back(QStringLiteral("Дата:"), report.date.toString(QStringLiteral("dd.MM.yyyy")));
    const QFontMetricsF metrics(font_, device_);
    pad_ = metrics.height() * 0.3;
    // A quarter of the padding, but at least 1. A line height of 20 gives a padding of 6 and a pen
    // of 1.5; a height of 10 gives 3 and 0.75, which is raised to 1.
    pen_ = std::max(1.0, pad_ / 4);
    for (const auto& row : rows_)
      captionWidth_ = std::max(captionWidth_, metrics.horizontalAdvance(row.first));
  }

  // A last row of its own across the block.
  void AddNote(const QString& note) { note_ = note; }

  // Adds up the same steps that Draw takes downwards: wrapped text with padding above and below,
  // for the heading, the rows and the note. The two must change together, or the frame no longer
  // matches its contents. A note has to be added before this is asked.
  double Height() const {
    double h = Wrapped(heading_, bold_, width_ - 2 * pad_) + 2 * pad_;
    for (const auto& row : rows_) h += RowHeight(row.second);
    if (!note_.isEmpty()) h += Wrapped(note_, font_, width_ - 2 * pad_) + 2 * pad_;
    return h;
  }

  void Draw(QPainter& painter, QPointF at) const {
    painter.save();
    // Padding, caption, padding, the dividing line, padding, then the value: three paddings in all
    // before the value's left edge.
    const double valueLeft = at.x() + captionWidth_ + 3 * pad_;
    // The frame's pen inside the block, so no edge of it falls off a picture.
    const QRectF frame =
        QRectF(at, QSizeF(width_, Height())).adjusted(pen_ / 2, 0, -pen_ / 2, -pen_ / 2);
    painter.setBrush(Qt::white);
    painter.setPen(QPen(Qt::black, pen_));
    painter.drawRect(frame);
    double y = at.y();
    // Writes a text over the block's full width and rules a line under it, moving `y` down. It
    // serves the heading and the note, which have no caption column.
    auto across = [&](const QString& text, const QFont& font) {
      const double h = Wrapped(text, font, width_ - 2 * pad_);
      painter.setFont(font);
      painter.drawText(QRectF(at.x() + pad_, y + pad_, width_ - 2 * pad_, h),
                       Qt::TextWordWrap | Qt::AlignLeft, text);
      y += h + 2 * pad_;
      painter.drawLine(QPointF(at.x(), y), QPointF(frame.right(), y));
    };
    across(heading_, bold_);
    painter.setFont(font_);
    for (const auto& [caption, value] : rows_) {
      const double h = RowHeight(value);
      painter.drawText(QRectF(at.x() + pad_, y + pad_, captionWidth_, h - 2 * pad_),
                       Qt::AlignLeft | Qt::AlignTop, caption);
      painter.drawText(QRectF(valueLeft, y + pad_, ValueWidth(), h - 2 * pad_),
                       Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, value);
      y += h;
      painter.drawLine(QPointF(at.x(), y), QPointF(frame.right(), y));
    }
    // The divider can be drawn only after the rows, when `y` has reached their end, and before the
    // note moves `y` on. It starts under the heading, so neither the heading nor the note is cut
    // by it.
    painter.drawLine(QPointF(valueLeft - pad_,
                             frame.top() + Wrapped(heading_, bold_, width_ - 2 * pad_) + 2 * pad_),
                     QPointF(valueLeft - pad_, y));
    if (!note_.isEmpty()) across(note_, font_);
    painter.restore();
  }

 private:
  // The height of 1e6 is there so that only the width limits the text; what comes back is the
  // height after wrapping.
  double Wrapped(const QString& text, const QFont& font, double width) const {
    return QFontMetricsF(font, device_)
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
  }
  // What remains to the right of the captions, less a padding and the pen at the edge. With a
  // width of 400, captions of 60, padding 6 and pen 1.5, values start at 78 and are 314.5 wide,
  // ending 7.5 short of the edge.
  double ValueWidth() const { return width_ - captionWidth_ - 4 * pad_ - pen_; }
  double RowHeight(const QString& value) const {
    return Wrapped(value, font_, ValueWidth()) + 2 * pad_;
  }

  QFont font_, bold_;
  double width_;
  // Not owned; it is used for every measurement, so the device must outlive the block.
  const QPaintDevice* device_;
  QString heading_, note_;
  std::vector<std::pair<QString, QString>> rows_;
  double pad_ = 0;
  double pen_ = 1;
  double captionWidth_ = 0;
};

// Whether a paragraph fits in what is left of `room`.
bool Fits(QPainter& painter, const QRectF& room, const QString& text, const QFont& font) {
  // The painter measures with its current font, so the font is set first, and it stays set
  // afterwards.
  painter.setFont(font);
  return painter.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text).height() <=
         room.height();
}

QString Is(const char* name, double v, const char* unit) {
  return Equation(QString::fromUtf8(name), WithUnit(ShownNumber(v), QString::fromUtf8(unit)));
}

// A source with its kind, its geometry and what it emits of the pollutants shown.
QString SourceText(const SiteSource& s, const MapReport& report) {
  QStringList geometry{Is("X", s.X, "м"), Is("Y", s.Y, "м"), Is("H", s.H, "м")};
  // An area source is described by its sides and rotation, a stack by its mouth and exit speed.
  // The gas temperature is given for hot stacks alone.
  if (s.kind == SourceKind::kArea) {
    geometry << QStringLiteral("%1 × %2")
                    .arg(ShownNumber(s.length), WithUnit(ShownNumber(s.width), QStringLiteral("м")))
             << QStringLiteral("поворот %1°").arg(ShownNumber(s.rotation));
  } else {
    geometry << Is("D", s.D, "м") << Is("w0", s.w0, "м/с");
    if (s.kind == SourceKind::kHotPoint) geometry << Is("Tg", s.Tg, "°C");
  }
  QStringList emitted;
  for (const int p : report.pollutants) {
    // Written as a negation so that a NaN is skipped along with zero.
    if (!(s.M[p] > 0)) continue;
    const QString M = WithUnit(ShownNumber(s.M[p]), QStringLiteral("г/с"));
    emitted << (report.pollutants.size() == 1 ? Equation(QStringLiteral("M"), M)
                                              : report.names[p] + u' ' + M);
  }
  // The four texts are put in by a single call, so a "%1" within a source's name is left as it is
  // and not replaced by a later text.
  return QStringLiteral("%1 (%2): %3; %4")
      .arg(Text(s.name), Text(KindName(s.kind)), geometry.join(QStringLiteral(", ")),
           emitted.join(QStringLiteral(", ")));
}

// The result and the inputs that the title block does not hold, paragraph by paragraph; the
// sources as far as the page holds them.
void DescribeMap(QPainter& painter, const MapReport& report, QRectF text) {
  const MapRequest& r = report.request;
  const QFont body = ReportFont(9);
  const QFont heading = ReportFont(9, true);
  const QFont small = ReportFont(8);
  Paragraph(painter, text, QStringLiteral("Результат"), heading);
  const bool calculated = !report.result.isEmpty();
  Paragraph(painter, text, calculated ? report.result : QStringLiteral("Карта не рассчитана."),
            body);
  Paragraph(painter, text, QStringLiteral("Исходные данные"), heading);
  for (const int p : report.pollutants) {
    QStringList parts;
    if (calculated)
      parts << QStringLiteral("ПДК %1").arg(WithUnit(ShownNumber(report.pdk[p]), QStringLiteral("мг/м³")));
    parts << QStringLiteral("фон %1").arg(WithUnit(ShownNumber(r.background[p]), QStringLiteral("мг/м³")));
    Paragraph(painter, text,
              QStringLiteral("«%1»: %2").arg(report.names[p], parts.join(QStringLiteral(", "))),
              body);
  }
  Paragraph(painter, text,
            QStringLiteral("Шаг сетки %1; изолинии в долях ПДК: %2")
                .arg(WithUnit(ShownNumber(r.step), QStringLiteral("м")),
                     Text(LevelsText(r.levels, DecimalSeparator()))),
            body);
  Paragraph(painter, text, QStringLiteral("Источники (M — секундный выброс)"), heading);
  const QString note = QStringLiteral(
      "Формулы ОНД-86 точечных (нагретых и холодных) и площадных источников, сложенные по "
      "источникам при каждом ветре; фон прибавлен как постоянная; без учёта застройки.");
  // The lines are prepared before any is written, because the closing line has to say how many are
  // left. The test for emission matches the one in SourceText, so a listed source has at least one
  // emission to show.
  std::vector<QString> lines;
  for (const SiteSource& s : r.sources) {
    bool emits = false;
    for (const int p : report.pollutants) emits = emits || s.M[p] > 0;
    if (emits) lines.push_back(SourceText(s, report));
  }
  // What is left of the page after the note, in which the sources must end.
  QRectF room = text;
  painter.setFont(small);
  // Besides the note, two lines are kept free for the gaps that Paragraph adds and Fits does not
  // count. With the bottom at 1000, a note of 60 and lines of 12, the sources must end at 916.
  room.setBottom(text.bottom() - painter.boundingRect(text, Qt::TextWordWrap, note).height() -
                 2 * QFontMetricsF(small, painter.device()).height());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const QString more = QStringLiteral("… и ещё %1 (все они — в файле настроек карты).")
                             .arg(lines.size() - k);
    // Any source but the last must fit together with the line that counts the rest, so that line
    // still has its place if the next source does not fit. With five sources and no room for the
    // third, it says that 3 more remain.
    const bool last = k + 1 == lines.size();
    if (!Fits(painter, room, lines[k] + (last ? QString() : u'\n' + more), small)) {
      Paragraph(painter, room, more, small);
      break;
    }
    Paragraph(painter, room, lines[k], small);
  }
  text.setTop(room.top());
  Paragraph(painter, text, note, ReportFont(8));
}

}  // namespace

QString SiteName() {
  QFile page(PathText(ProgramFolder() / "html" / "index.htm"));
  if (!page.open(QIODevice::ReadOnly)) return {};
  // The shortest match ends at the first closing tag. The options let the tag be in capitals and
  // the title run over several lines.
  static const QRegularExpression title(
      QStringLiteral("<title[^>]*>(.*?)</title>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = title.match(QString::fromUtf8(page.readAll()));
  if (!match.hasMatch()) return {};
  // The title is HTML text: "Завод &amp; склад" becomes "Завод & склад", and line breaks and runs
  // of spaces become single spaces.
  return QTextDocumentFragment::fromHtml(match.captured(1)).toPlainText().simplified();
}

bool WriteMapPdf(const MapReport& report, const MapPicture& picture, QIODevice& device) {
  QPdfWriter pdf(&device);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageOrientation(QPageLayout::Landscape);
  pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  // Set before the page's width and height are read, as both are counted in dots of this
  // resolution. Within the margins A4 landscape is 273 mm wide, about 1612 dots.
  pdf.setResolution(kPdfResolution);
  pdf.setTitle(report.title);
  pdf.setCreator(QStringLiteral("mirtal"));
  QPainter painter;
  if (!painter.begin(&pdf)) return false;
  const QRectF page(0, 0, pdf.width(), pdf.height());
  // The whole calculated area, so that no source is left off the page.
  const QRectF box(page.left(), page.top(), page.width() * 0.64, page.height());
  // Dots to one screen pixel: 150 / 96 = 1.5625.
  const double pixel = kPdfResolution / kScreenResolution;
  const QFont mapFont = ReportFont(8);
  MapPlacement placement = FitPlacement(box, picture.Whole(), pixel, mapFont, &pdf);
  DrawMap(painter, picture, placement);

  // The rectangle starts with no width and gets it from the page's right edge: after 64% for the
  // map and 2.5% for the gap, 33.5% is left for the text.
  QRectF text(box.right() + page.width() * 0.025, page.top(), 0, page.height());
  text.setRight(page.right());
  const TitleBlock block(report, ReportFont(9), &pdf, text.width());
  block.Draw(painter, text.topLeft());
  text.setTop(text.top() + block.Height() + QFontMetricsF(ReportFont(9), &pdf).height());
  DescribeMap(painter, report, text);
  painter.end();
  return true;
}

QImage MapImage(const MapReport& report, const PlanView& view) {
  MapPlacement placement = view.Placement();
  const QRectF area = placement.area;
  // A picture of one pixel, there to be measured against: the final height depends on the title
  // block, whose text cannot be measured without a device. It has the final pixel ratio so that
  // the measurements hold later.
  QImage image(1, 1, QImage::Format_RGB32);
  image.setDevicePixelRatio(kPictureRatio);
  TitleBlock block(report, placement.font, &image, area.width());
  // Whether the frame holds everything calculated, or only a part of it.
  const QRectF inside = FrameInside(area, placement.font, &image);
  // The plan's y grows upwards and the picture's downwards, so the frame's bottom left corner
  // gives the lowest plan coordinates.
  const PlanPoint low = placement.ToPlan(inside.bottomLeft());
  const PlanPoint high = placement.ToPlan(inside.topRight());
  if (!QRectF(low.x, low.y, high.x - low.x, high.y - low.y).contains(view.Picture().Whole()))
    block.AddNote(QStringLiteral("Показана часть расчётной области; вся она — в отчёте PDF."));
  const double height = std::ceil(block.Height());
  // Assigned to the same object, so the device pointer kept by the block stays valid. A view of
  // 800 by 600 with a block 90.4 high, rounded up to 91, makes a picture of 1600 by 1382 pixels.
  image = QImage(QSize(static_cast<int>(area.width()), static_cast<int>(area.height() + height)) *
                     kPictureRatio,
                 QImage::Format_RGB32);
  // The new picture starts with a ratio of 1. With it set again, the painter works in the view's
  // coordinates and fills twice the pixels.
  image.setDevicePixelRatio(kPictureRatio);
  // A new QImage holds undefined pixels, so the ground is painted before the map.
  image.fill(Qt::white);
  QPainter painter(&image);
  DrawMap(painter, view.Picture(), placement);
  block.Draw(painter, QPointF(area.left(), area.bottom()));
  painter.end();
  return image;
}

}  // namespace mirtal
