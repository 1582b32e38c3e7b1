#pragma once

#include <QString>

#include "core/numbers.h"
#include "map/map_export.h"
#include "platform/controls.h"

namespace mirtal {

// A figure as the map's window and its report show it, with the regional separator.
inline QString ShownNumber(double v) { return Text(NumberText(v, DecimalSeparator())); }

// The same rounded to `digits` significant digits, for reading at a glance.
inline QString ShownRounded(double v, int digits = 4) {
  return Text(RoundedText(v, digits, DecimalSeparator()));
}

// A figure and its unit, which no line breaks apart nor breaks inside ("1,199 м/с"):
// a no-break space before the unit and a word joiner after each of its slashes.
inline QString WithUnit(const QString& figure, QString unit) {
  unit.replace(u'/', QStringLiteral("/\u2060"));
  return figure + QChar(0x00A0) + unit;
}

// A quantity named in a formula's letters, kept on one line: "u* = 7 м/с".
inline QString Equation(const QString& name, const QString& value) {
  return name + QStringLiteral("\u00A0=\u00A0") + value;
}

}  // namespace mirtal
