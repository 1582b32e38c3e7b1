#include "platform/fonts.h"

#include <QStringList>

namespace mirtal {
namespace {

QString InstalledFamily(const QString& family) {
  if (family == u"Times New Roman") return QStringLiteral("Liberation Serif");
  if (family == u"Arial") return QStringLiteral("Liberation Sans");
  // "MS Sans Serif" and anything else: the sans metric twin of Arial.
  return QStringLiteral("Liberation Sans");
}

}  // namespace

int PointsToPixels(int points) { return (points * 96 + 36) / 72; }

QFont VclPixelFont(const QString& family, int pixels, bool bold) {
  QFont font(InstalledFamily(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QFont VclFont(const QString& family, int points, bool bold) {
  return VclPixelFont(family, PointsToPixels(points), bold);
}

QFont ReportFont(qreal points, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace mirtal
