#pragma once

// The map of a settings file as the window and the command-line map both calculate it, the
// same function for both so that their figures agree to the bit, and what each field of it
// is called and written as.

#include <span>
#include <string>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_settings.h"

namespace mirtal {

// What the calculation takes from the settings: the request with the store's ПДК over the
// grid of their plan (planWidth × planHeight pixels at their scale); fails with the message
// naming the first setting a map cannot be calculated from.
SiteMapRequest SettingsRequest(const MapSettings& settings, const StorePollutants& store,
                               char separator);

// One field of a calculated map: a pollutant's or a summation group's, by its place in the
// map's pollutants or groups.
struct MapFieldRef {
  bool group = false;
  std::size_t index = 0;
  friend bool operator==(const MapFieldRef&, const MapFieldRef&) = default;
};

// The fields of a map in the order they are listed: the pollutants by their numbers, then
// the groups in their order.
std::vector<MapFieldRef> FieldsOf(const SiteMap& map);

// What a field is, for its name, its figures and its maximum.
struct FieldFacts {
  std::string name;  // the pollutant's name from the store, or the group's
  bool group = false;
  int pollutant = 0;      // 1 to 8, for a pollutant
  double pdk = 1;         // mg/m³; 1 for a group, whose figures are shares
  double background = 0;  // in the field's units: mg/m³, or a group's share
  std::span<const double> values;
  FieldMaximum maximum;
};

FieldFacts FactsOf(const SiteMap& map, const SiteMapRequest& request, const StorePollutants& store,
                   MapFieldRef field);

// A group's name as the lists give it: its own, or "группа k" when it has none.
std::string GroupName(const SiteMapRequest& request, std::size_t group);

// The field's CSV, as the window exports it: a pollutant's in mg/m³ and shares of its ПДК,
// a group's in shares.
std::string FieldCsv(const SiteMap& map, MapFieldRef field);

// The command's file of a field: "<stem>-<pollutant's number>.csv" for a pollutant,
// "<stem>-gruppa-<group's place from 1>.csv" for a group.
std::string FieldCsvName(const std::string& stem, const SiteMap& map, MapFieldRef field);

// The command's line of a field: its name, maximum and share without and with the
// background, where it lies, the wind that gives it and the file of its CSV, apart by "; ".
std::string MaximumLine(const FieldFacts& facts, const std::string& csvName);

}  // namespace mirtal
