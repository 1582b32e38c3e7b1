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

}  // namespace mirtal
