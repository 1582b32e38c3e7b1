#include "map/assessment_pdf.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/file.h"
#include "map/contours.h"
#include "map/map_calculation.h"
#include "map/map_picture.h"
#include "map/shown_number.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/save_file.h"

namespace mirtal {
namespace {

constexpr int kResolution = 150;  // dots per inch
constexpr double kScreenResolution = 96;
constexpr double kMarginMm = 15;
// The table's type sizes, tried from the largest down before a table goes landscape.
constexpr double kTableSizes[] = {8, 7, 6};

QString CellText(const ReportCell& cell, const ReportColumn& column) {
  if (const auto* text = std::get_if<std::string>(&cell)) return Text(*text);
  if (const auto* v = std::get_if<double>(&cell)) {
    // Six significant digits read on a page; the workbook keeps every one.
    if (!column.decimals) return ShownRounded(*v, 6);
    QString fixed = QString::number(*v, 'f', *column.decimals);
    fixed.replace(u'.', QChar::fromLatin1(DecimalSeparator()));
    return fixed;
  }
  return {};
}

// The widest word of a text: the least width its column can wrap it to.
double WidestWord(const QFontMetricsF& metrics, const QString& text) {
  double widest = 0;
  for (const QString& word : text.split(QRegularExpression(QStringLiteral("[ \\n]")),
                                        Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

// The pages as they are written: the painter, the page's room, its number.
class Pages {
 public:
  Pages(QPdfWriter& pdf, QPainter& painter) : pdf_(pdf), painter_(painter) {}

  double Pixel() const { return kResolution / kScreenResolution; }
  QRectF Room() const { return QRectF(0, 0, pdf_.width(), pdf_.height() - Footer()); }
  double Footer() const { return QFontMetricsF(ReportFont(8), &pdf_).height() * 2; }

  // A new page of the orientation; the first page is begun with the painter.
  void Next(QPageLayout::Orientation orientation) {
    if (number_ > 0) {
      pdf_.setPageOrientation(orientation);
      pdf_.newPage();
    }
    ++number_;
    painter_.setFont(ReportFont(8));
    painter_.setPen(Qt::black);
    painter_.drawText(QRectF(0, pdf_.height() - Footer() / 2, pdf_.width(), Footer() / 2),
                      Qt::AlignHCenter | Qt::AlignBottom, QString::number(number_));
  }

  // Writes a paragraph from `y` across the room and returns the y below it.
  double Paragraph(double y, const QString& text, const QFont& font, double after = 0.4) {
    painter_.setFont(font);
    const QRectF room(0, y, pdf_.width(), Room().bottom() - y);
    const QRectF used = painter_.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text);
    painter_.drawText(room, Qt::TextWordWrap | Qt::AlignLeft, text);
    return used.bottom() + QFontMetricsF(font, &pdf_).height() * after;
  }

  QPdfWriter& pdf() { return pdf_; }
  QPainter& painter() { return painter_; }

 private:
  QPdfWriter& pdf_;
  QPainter& painter_;
  int number_ = 0;
};

void TitlePage(Pages& pages, const AssessmentReport& report, const QStringList& maps) {
  pages.Next(QPageLayout::Portrait);
  const double line = QFontMetricsF(ReportFont(11), &pages.pdf()).height();
  double y = pages.Room().height() * 0.12;
  y = pages.Paragraph(y, QStringLiteral("Расчёт загрязнения атмосферы"), ReportFont(18, true), 0.3);
  y = pages.Paragraph(y, QStringLiteral("приземные концентрации загрязняющих веществ, "
                                        "расчётные точки, граница СЗЗ и жилая зона"),
                      ReportFont(12), 1.5);
  const ReportDetails& d = report.details;
  const std::pair<QString, QString> rows[] = {
      {QStringLiteral("Объект:"), Text(d.site)},
      {QStringLiteral("Адрес:"), Text(d.address)},
      {QStringLiteral("Организация:"), Text(d.organisation)},
      {QStringLiteral("Исполнитель:"), Text(d.author)},
      {QStringLiteral("Дата:"), Text(report.date)},
      {QStringLiteral("Метод расчёта:"), QStringLiteral("ОНД-86")}};
  QPainter& painter = pages.painter();
  const QFont bold = ReportFont(11, true), body = ReportFont(11);
  double caption = 0;
  for (const auto& row : rows)
    caption = std::max(caption, QFontMetricsF(bold, &pages.pdf()).horizontalAdvance(row.first));
  for (const auto& [name, value] : rows) {
    painter.setFont(bold);
    painter.drawText(QRectF(0, y, caption, line), Qt::AlignLeft | Qt::AlignTop, name);
    painter.setFont(body);
    const QRectF room(caption + line, y, pages.Room().width() - caption - line, pages.Room().height());
    const QRectF used = painter.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, value);
    painter.drawText(room, Qt::TextWordWrap | Qt::AlignLeft, value);
    y = std::max(y + line, used.bottom()) + line * 0.4;
  }
  y += line;
  y = pages.Paragraph(y, QStringLiteral("Содержание"), ReportFont(12, true), 0.3);
  int item = 0;
  for (const ReportTable& table : report.tables)
    y = pages.Paragraph(y, QStringLiteral("%1. %2").arg(++item).arg(Text(table.title)), body, 0.1);
  if (!maps.isEmpty())
    y = pages.Paragraph(y, QStringLiteral("%1. Карты приземных концентраций: %2")
                               .arg(++item)
                               .arg(maps.join(QStringLiteral("; "))),
                        body, 0.1);
}

// How a table goes on its pages: its type size, its columns' widths and its orientation.
struct TableFit {
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  double size = 8;
  std::vector<double> widths;
};

// The largest type on a portrait page, then on a landscape one, that every column's widest
// word fits; the room left over goes to the columns that would wrap least.
TableFit FitTable(const ReportTable& table, const QPaintDevice* device, double portrait,
                  double landscape) {
  const std::size_t n = table.columns.size();
  TableFit fit;
  for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
    const double room = orientation == QPageLayout::Portrait ? portrait : landscape;
    for (const double size : kTableSizes) {
      const QFontMetricsF metrics(ReportFont(size), device), boldMetrics(ReportFont(size, true), device);
      const double pad = metrics.height() * 0.5;
      std::vector<double> least(n), natural(n);
      for (std::size_t c = 0; c < n; ++c) {
        const QString header = Text(HeaderText(table.columns[c]));
        least[c] = WidestWord(boldMetrics, header);
        natural[c] = boldMetrics.horizontalAdvance(header);
        for (const auto& row : table.rows) {
          if (c >= row.size()) continue;
          const QString text = CellText(row[c], table.columns[c]);
          least[c] = std::max(least[c], WidestWord(metrics, text));
          natural[c] = std::max(natural[c], metrics.horizontalAdvance(text));
        }
        least[c] += pad;
        natural[c] += pad;
      }
      double sumLeast = 0, sumNatural = 0;
      for (std::size_t c = 0; c < n; ++c) {
        sumLeast += least[c];
        sumNatural += natural[c];
      }
      const bool last = orientation == QPageLayout::Landscape && size == kTableSizes[2];
      if (sumLeast > room && !last) continue;
      fit.orientation = orientation;
      fit.size = size;
      fit.widths = least;
      if (sumLeast > room) {
        // Nothing fits: the columns shrink alike.
        for (double& w : fit.widths) w *= room / sumLeast;
        return fit;
      }
      const double extra = room - sumLeast;
      const double wanted = sumNatural - sumLeast;
      for (std::size_t c = 0; c < n; ++c)
        fit.widths[c] += wanted > extra ? extra * (natural[c] - least[c]) / wanted
                                        : natural[c] - least[c] + (extra - wanted) / n;
      return fit;
    }
  }
  return fit;
}

void WriteTable(Pages& pages, const ReportTable& table, int number) {
  QPdfWriter& pdf = pages.pdf();
  QPainter& painter = pages.painter();
  // The widths of both orientations, whichever the page before was.
  QPageLayout upright = pdf.pageLayout(), turned = pdf.pageLayout();
  upright.setOrientation(QPageLayout::Portrait);
  turned.setOrientation(QPageLayout::Landscape);
  const double portrait = upright.paintRectPixels(kResolution).width();
  const double landscape = turned.paintRectPixels(kResolution).width();
  const TableFit fit = FitTable(table, &pdf, portrait, landscape);
  const QFont font = ReportFont(fit.size), bold = ReportFont(fit.size, true);
  const double line = QFontMetricsF(font, &pdf).height();
  const double pad = line * 0.25;
  const int flags = Qt::TextWordWrap | Qt::AlignTop;
  auto height = [&](const QStringList& cells, const QFont& f) {
    double h = line;
    painter.setFont(f);
    for (qsizetype c = 0; c < cells.size(); ++c)
      h = std::max(h, painter.boundingRect(QRectF(0, 0, fit.widths[c] - 2 * pad, 1e6), flags | Qt::AlignLeft,
                                           cells[c]).height());
    return h + 2 * pad;
  };
  auto drawRow = [&](double y, const QStringList& cells, const QFont& f, double h,
                     const std::vector<bool>& right, bool header) {
    painter.setFont(f);
    double x = 0;
    for (qsizetype c = 0; c < cells.size(); ++c) {
      const QRectF box(x, y, fit.widths[c], h);
      if (header) painter.fillRect(box, QColor(232, 228, 216));
      painter.setPen(QPen(QColor(120, 120, 120), pages.Pixel() * 0.75));
      painter.drawRect(box);
      painter.setPen(Qt::black);
      painter.drawText(box.adjusted(pad, pad, -pad, -pad),
                       flags | (right[c] ? Qt::AlignRight : Qt::AlignLeft), cells[c]);
      x += fit.widths[c];
    }
  };
  QStringList header;
  for (const ReportColumn& c : table.columns) header << Text(HeaderText(c));
  const double headerHeight = height(header, bold);
  const std::vector<bool> left(header.size(), false);
  const QString title = QStringLiteral("%1. %2").arg(number).arg(Text(table.title));

  double y = 0;
  auto begin = [&](bool continued) {
    pages.Next(fit.orientation);
    y = pages.Paragraph(0, continued ? title + QStringLiteral(" (продолжение)") : title,
                        ReportFont(continued ? 10 : 12, true), 0.5);
    drawRow(y, header, bold, headerHeight, left, true);
    y += headerHeight;
  };
  begin(false);
  if (table.rows.empty()) {
    pages.Paragraph(y + line * 0.5, QStringLiteral("Нет строк."), font);
    return;
  }
  for (const auto& row : table.rows) {
    QStringList cells;
    std::vector<bool> right;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const ReportCell cell = c < row.size() ? row[c] : ReportCell{};
      cells << CellText(cell, table.columns[c]);
      right.push_back(std::holds_alternative<double>(cell));
    }
    const double h = height(cells, font);
    if (y + h > pages.Room().bottom()) begin(true);
    drawRow(y, cells, font, h, right, false);
    y += h;
  }
}

// The map of one field with the zones and the points, each point by its share of the field.
MapPicture FieldPicture(const AssessmentReport& report, const QImage& plan, std::size_t field,
                        const FieldFacts& f) {
  const MapSettings& settings = *report.settings;
  const MapGrid& g = report.map->grid;
  MapPicture picture;
  picture.plan = plan;
  picture.scale = settings.scale;
  picture.sources = settings.request.sources;
  picture.levels = MapLevels(settings.request.levels);
  for (MapLevel& level : picture.levels)
    level.lines = TraceContour(g, f.values, level.share * f.pdk);
  const FieldMaximum& m = f.maximum;
  if (m.value > 0)
    picture.maximum = MapMaximum{{m.x, m.y},
                                 f.group ? WithUnit(ShownRounded(m.value), QStringLiteral("ПДК"))
                                         : WithUnit(ShownRounded(m.value), QStringLiteral("мг/м³"))};
  picture.extent = QRectF(g.X(0), g.Y(0), g.X(g.nx - 1) - g.X(0), g.Y(g.ny - 1) - g.Y(0));
  picture.zones = settings.places.zones;
  picture.pointSharesTitle = QStringLiteral("Точки: доли ПДК с фоном");
  for (const PointResult& r : report.results) {
    picture.points.push_back(r.point);
    picture.pointShares.push_back(field < r.fields.size() ? r.fields[field].shareWithBackground : 0);
  }
  return picture;
}

QString FieldTitle(const FieldFacts& f, const std::string& name) {
  return f.group ? QStringLiteral("группа «%1»").arg(Text(name)) : Text(name);
}

void MapPage(Pages& pages, const AssessmentReport& report, const QImage& plan, std::size_t field,
             const FieldFacts& f, const QString& number) {
  pages.Next(QPageLayout::Portrait);
  const std::string& name = report.fieldNames[field];
  double y = pages.Paragraph(
      0, QStringLiteral("%1. Карта приземных концентраций: %2").arg(number, FieldTitle(f, name)),
      ReportFont(12, true), 0.5);
  const FieldMaximum& m = f.maximum;
  const QString pdk = QStringLiteral("ПДК");
  const QString figures =
      f.group ? QStringLiteral("%1, с фоном %2")
                    .arg(WithUnit(ShownRounded(m.share), pdk), WithUnit(ShownRounded(m.shareWithBackground), pdk))
              : QStringLiteral("%1 (%2), с фоном %3 (%4)")
                    .arg(WithUnit(ShownRounded(m.value), QStringLiteral("мг/м³")),
                         WithUnit(ShownRounded(m.share), pdk),
                         WithUnit(ShownRounded(m.valueWithBackground), QStringLiteral("мг/м³")),
                         WithUnit(ShownRounded(m.shareWithBackground), pdk));
  const QString text =
      QStringLiteral("Максимум %1 в точке %2, %3 при ветре %4° и %5. Изолинии — доли ПДК без фона; "
                     "точки окрашены по доле ПДК с фоном этого вещества или группы.")
          .arg(figures,
               Equation(QStringLiteral("x"), WithUnit(ShownRounded(m.x), QStringLiteral("м"))),
               Equation(QStringLiteral("y"), WithUnit(ShownRounded(m.y), QStringLiteral("м"))),
               ShownRounded(RoundScaled(10, m.direction)),
               WithUnit(ShownRounded(m.speed), QStringLiteral("м/с")));
  y = pages.Paragraph(y, text, ReportFont(9), 0.8);
  const QRectF room = pages.Room();
  const QRectF area(room.left(), y, room.width(), room.bottom() - y);
  const MapPicture picture = FieldPicture(report, plan, field, f);
  // The site with its zones and points and a margin round them, where the assessment lies;
  // the lines of the calculated area beyond it are left to the map's own export.
  const QRectF site = picture.PlanAndSources();
  const double margin = std::max(site.width(), site.height()) * 0.15;
  const MapPlacement placement =
      FitPlacement(area, site.adjusted(-margin, -margin, margin, margin), pages.Pixel(),
                   ReportFont(8), &pages.pdf());
  DrawMap(pages.painter(), picture, placement);
}

// A blank plan of the settings' size where no picture is given.
QImage PlanFor(const AssessmentReport& report, const QImage& plan) {
  if (!plan.isNull()) return plan;
  try {
    QImage backdrop = LoadBitmap(QStringLiteral("1.bmp"));
    if (!backdrop.isNull()) return backdrop;
  } catch (const Error&) {
    // The map is drawn without it, as the window draws it.
  }
  QImage blank(std::max(1, report.settings->planWidth), std::max(1, report.settings->planHeight),
               QImage::Format_RGB32);
  blank.fill(Qt::white);
  return blank;
}

}  // namespace

void WriteAssessmentPdf(const std::filesystem::path& path, const AssessmentReport& report,
                        const QImage& plan) {
  const QString file = PathText(path);
  const auto refused = [&] { return Error(std::string(WriteRefused(file).what()) + "."); };
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) throw refused();
  {
    QPdfWriter pdf(&out);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    pdf.setResolution(kResolution);
    pdf.setTitle(QStringLiteral("Расчёт загрязнения атмосферы: %1").arg(Text(report.details.site)));
    pdf.setCreator(QStringLiteral("mirtal"));
    QPainter painter;
    if (!painter.begin(&pdf)) throw refused();
    Pages pages(pdf, painter);

    // The maps of the fields whose maximum reaches the lowest level.
    const std::vector<MapFieldRef> fields = FieldsOf(*report.map);
    const std::vector<double>& levels = report.settings->request.levels;
    const double lowest = levels.empty() ? 0 : *std::min_element(levels.begin(), levels.end());
    const StorePollutants names;  // the report has the fields' names already
    std::vector<std::size_t> mapped;
    QStringList mapNames;
    for (std::size_t k = 0; k < fields.size() && k < report.fieldNames.size(); ++k) {
      const FieldFacts f = FactsOf(*report.map, *report.request, names, fields[k]);
      if (!levels.empty() && f.maximum.share >= lowest) {
        mapped.push_back(k);
        mapNames << FieldTitle(f, report.fieldNames[k]);
      }
    }
    TitlePage(pages, report, mapNames);
    int number = 0;
    for (const ReportTable& table : report.tables) WriteTable(pages, table, ++number);
    ++number;
    const QImage backdrop = mapped.empty() ? QImage() : PlanFor(report, plan);
    for (std::size_t m = 0; m < mapped.size(); ++m)
      MapPage(pages, report, backdrop, mapped[m],
              FactsOf(*report.map, *report.request, names, fields[mapped[m]]),
              QStringLiteral("%1.%2").arg(number).arg(m + 1));
    if (!painter.end()) throw refused();
  }
  if (!out.commit()) throw refused();
}

}  // namespace mirtal
