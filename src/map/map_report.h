#pragma once

#include <QDate>
#include <QImage>
#include <QString>

#include <vector>

#include "map/map_inputs.h"

class QIODevice;

namespace mirtal {

class PlanView;
struct MapPicture;

// What the map's exports say beside the map.
struct MapReport {
  QString title;  // of the document: the window's
  QString site;   // the site's name, as its page gives it
  QString field;  // what the map shows: a pollutant's name, or a group's
  QString result;  // the result line; empty before a map is calculated
  // The pollutants of what is shown: the pollutant, or the group's members.
  std::vector<int> pollutants;
  PerPollutant<QString> names;
  PollutantValues pdk;  // mg/m³, once a map is calculated
  MapRequest request;
  QDate date;
};

// The site's name: the title of its page, html/index.htm in the program folder; empty
// when the page or its title is missing.
QString SiteName();

// One A4 landscape page as PDF: on the left the whole calculated area with the plan and
// every source, to scale, framed with its ticks, scale bar, north arrow and legend; on the
// right the title block, the result and what the map was calculated from. False when the
// page cannot be begun on the device.
bool WriteMapPdf(const MapReport& report, const MapPicture& picture, QIODevice& device);

// The map as the view shows it, at twice the screen's pixels, with the title block under
// it; the block says so when the view shows only a part of what was calculated.
QImage MapImage(const MapReport& report, const PlanView& view);

}  // namespace mirtal
