#include "map/map_report.h"

#include <QDate>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

#include "core/numbers.h"
#include "map/plan_view.h"
#include "map/shown_number.h"
#include "platform/controls.h"
#include "platform/fonts.h"

namespace mirtal {
namespace {

// Writes a paragraph at the top of `room` and takes its height off it.
void Paragraph(QPainter& painter, QRectF& room, const QString& text, const QFont& font) {
  painter.setFont(font);
  const QRectF used = painter.boundingRect(room, Qt::TextWordWrap | Qt::AlignLeft, text);
  painter.drawText(room, Qt::TextWordWrap | Qt::AlignLeft, text);
  room.setTop(used.bottom() + QFontMetricsF(font).height() * 0.35);
}

QString WindText(const MapWind& wind) {
  const QString direction =
      wind.direction ? QStringLiteral("с направления %1°").arg(ShownNumber(*wind.direction))
                     : QStringLiteral("все направления");
  const QString speed =
      wind.speed ? QStringLiteral("скорость %1 м/с").arg(ShownNumber(*wind.speed))
                 : QStringLiteral("опасные скорости до u* = %1 м/с").arg(ShownNumber(wind.uStar));
  return direction + QStringLiteral(", ") + speed;
}

// The map as the view shows it, to scale, in the top left of `box`, framed.
void DrawMap(QPainter& painter, PlanView& view, const QRectF& box) {
  const QRectF plan = view.VisiblePlan();
  const double unit = std::max(plan.width() / box.width(), plan.height() / box.height());
  const QRectF target(box.left(), box.top(), plan.width() / unit, plan.height() / unit);
  painter.save();
  painter.setClipRect(target);
  view.RenderPlan(painter, target, plan);
  painter.setFont(ReportFont(8));
  PlanView::DrawOverlay(painter, target, unit, view.Levels());
  painter.restore();
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(target);
}

// The date, the result and the inputs, paragraph by paragraph down `text`.
void DescribeMap(QPainter& painter, const MapReport& report, QRectF text) {
  const MapRequest& r = report.request;
  const QFont body = ReportFont(9);
  const QFont heading = ReportFont(9, true);
  Paragraph(
      painter, text,
      QStringLiteral("Дата: %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
      body);
  Paragraph(painter, text, QStringLiteral("Результат"), heading);
  const bool calculated = !report.result.isEmpty();
  Paragraph(painter, text, calculated ? report.result : QStringLiteral("Карта не рассчитана."),
            body);
  Paragraph(painter, text, QStringLiteral("Исходные данные"), heading);
  if (calculated)
    Paragraph(painter, text, QStringLiteral("ПДК %1 мг/м³").arg(ShownNumber(report.pdk)), body);
  Paragraph(painter, text,
            QStringLiteral("Погода: Tv = %1 °C, A = %2, η = %3, F = %4")
                .arg(ShownNumber(r.weather.Tv), ShownNumber(r.weather.A),
                     ShownNumber(r.weather.eta), ShownNumber(r.weather.F)),
            body);
  Paragraph(painter, text, QStringLiteral("Ветер: ") + WindText(r.wind), body);
  Paragraph(painter, text,
            QStringLiteral("Шаг сетки %1 м; изолинии в долях ПДК: %2")
                .arg(ShownNumber(r.step), Text(LevelsText(r.levels, DecimalSeparator()))),
            body);
  Paragraph(painter, text, QStringLiteral("Источники (M из секундных выбросов)"), heading);
  for (const MapSourceRow& s : r.sources) {
    Paragraph(
        painter, text,
        QStringLiteral("%1: X = %2 м, Y = %3 м, H = %4 м, D = %5 м, w0 = %6 м/с, "
                       "Tg = %7 °C, доля %8 %")
            .arg(Text(s.name), ShownNumber(s.X), ShownNumber(s.Y), ShownNumber(s.H),
                 ShownNumber(s.D), ShownNumber(s.w0), ShownNumber(s.Tg), ShownNumber(s.share)),
        body);
  }
  Paragraph(painter, text,
            QStringLiteral("Формулы одиночного источника, сложенные по источникам; без фоновой "
                           "концентрации и без учёта застройки."),
            ReportFont(8));
}

}  // namespace

bool WriteMapPdf(const MapReport& report, PlanView& view, QIODevice& device) {
  QPdfWriter pdf(&device);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageOrientation(QPageLayout::Landscape);
  pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  pdf.setResolution(150);
  pdf.setTitle(report.title);
  pdf.setCreator(QStringLiteral("mirtal"));
  QPainter painter;
  if (!painter.begin(&pdf)) return false;
  const QRectF page(0, 0, pdf.width(), pdf.height());
  QRectF room = page;
  Paragraph(painter, room, QStringLiteral("Карта приземных концентраций: %1").arg(report.pollutant),
            ReportFont(15, true));
  const QRectF box(room.left(), room.top(), page.width() * 0.64, room.height());
  DrawMap(painter, view, box);
  QRectF text(box.right() + page.width() * 0.025, room.top(), 0, room.height());
  text.setRight(page.right());
  DescribeMap(painter, report, text);
  painter.end();
  return true;
}

}  // namespace mirtal
