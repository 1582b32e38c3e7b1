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

// The windows are laid out for MS Sans Serif at 8 points. Liberation Sans at the same
// 11 pixels is as wide in Cyrillic (52, 110 and 176 pixels where the original's
// self-sizing captions measure 52, 110 and 174), but Qt's cells and edits keep wider
// margins than the original's; at 10 pixels every text fits wherever it fitted in the
// original, and more: the longest pollutant name fits its 160-pixel column.
constexpr int kDialogFacePixels = 10;

QFont VclFont(const QString& family, int points, bool bold) {
  if (points == 8 && family == u"MS Sans Serif")
    return VclPixelFont(family, kDialogFacePixels, bold);
  return VclPixelFont(family, PointsToPixels(points), bold);
}

QFont PageFont() { return VclPixelFont(QStringLiteral("Arial"), 13); }

QFont ReportFont(qreal points, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

}  // namespace mirtal
