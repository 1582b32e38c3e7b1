#pragma once

#include <QFont>
#include <QString>

namespace mirtal {

// A font as the original window asked for it ("MS Sans Serif", 8 points), mapped to
// an installed metric twin and sized in pixels as at 96 dots per inch; the 8-point
// dialog face is a pixel smaller, for Qt's wider margins.
QFont VclFont(const QString& family, int points, bool bold = false);

// The same with a height given in pixels ("13-pixel MS Sans Serif").
QFont VclPixelFont(const QString& family, int pixels, bool bold = false);

// The font of the pages the program shows (the site page, the user guide), at a
// reading size, as a browser shows a page, rather than the dialog face's.
QFont PageFont();

// The font of the documents the program writes (PDF reports), with Cyrillic letters from
// the faces that come with the program's packages.
QFont ReportFont(qreal points, bool bold = false);

// Points to pixels at 96 dots per inch, rounded as the original platform rounds.
int PointsToPixels(int points);

}  // namespace mirtal
