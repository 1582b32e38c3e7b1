#pragma once

#include <QString>

#include "map/map_inputs.h"

class QIODevice;

namespace mirtal {

class PlanView;

// What the map's report page says beside the map.
struct MapReport {
  QString title;  // of the document: the window's
  QString pollutant;
  QString result;  // the result line; empty before a map is calculated
  double pdk = 0;  // mg/m³, once a map is calculated
  MapRequest request;
};

// Writes one A4 landscape page as PDF: on the left two thirds the map as `view` shows it,
// to scale, with its scale bar, north arrow and legend; on the right the date, the result
// and what the map was calculated from. False when the page cannot be begun on the device.
bool WriteMapPdf(const MapReport& report, PlanView& view, QIODevice& device);

}  // namespace mirtal
