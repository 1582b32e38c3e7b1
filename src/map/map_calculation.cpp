/*
 * Turns a settings file into the request a map is calculated from, and names, exports and
 * describes the fields of the finished map. FieldsOf gives a reference to each field, and FactsOf,
 * FieldCsv and FieldCsvName take such a reference back with the same SiteMap, since it is just a
 * place in that map's pollutants or groups. MaximumLine works from the facts and the file name
 * alone, so it needs no map.
 */
#include "map/map_calculation.h"

#include "core/numbers.h"
#include "map/map_export.h"

namespace mirtal {

SiteMapRequest SettingsRequest(const MapSettings& settings, const StorePollutants& store,
                               char separator) {
  // The check comes first because SiteRequest takes the first isoline level without looking
  // whether there is one.
  CheckSettings(settings, store);
  return SiteRequest(settings.request, store, settings.planWidth * settings.scale,
                     settings.planHeight * settings.scale, separator);
}

std::vector<MapFieldRef> FieldsOf(const SiteMap& map) {
  std::vector<MapFieldRef> fields;
  for (std::size_t k = 0; k < map.pollutants.size(); ++k) fields.push_back({false, k});
  for (std::size_t k = 0; k < map.groups.size(); ++k) fields.push_back({true, k});
  return fields;
}

// `group` is the place in the request's list, which a GroupField carries in its own `group`; the
// place in the map's groups is a different index.
std::string GroupName(const SiteMapRequest& request, std::size_t group) {
  const std::string& name = request.groups[group].name;
  return name.empty() ? "группа " + std::to_string(group + 1) : name;
}

FieldFacts FactsOf(const SiteMap& map, const SiteMapRequest& request, const StorePollutants& store,
                   MapFieldRef field) {
  FieldFacts f;
  f.group = field.group;
  if (field.group) {
    const GroupField& g = map.groups[field.index];
    f.name = GroupName(request, g.group);
    f.background = g.backgroundShare;
    // A view into the map's own values, so the facts hold only as long as the map does. The
    // pollutant number and the ПДК keep their defaults of 0 and 1 for a group.
    f.values = g.share.span();
    f.maximum = g.maximum;
  } else {
    const PollutantField& p = map.pollutants[field.index];
    f.name = PollutantName(store, p.pollutant);
    f.pollutant = p.pollutant;
    f.pdk = p.pdk;
    f.background = p.background;
    f.values = p.c.span();
    f.maximum = p.maximum;
  }
  return f;
}

std::string FieldCsv(const SiteMap& map, MapFieldRef field) {
  if (field.group) return GroupCsv(map.grid, map.groups[field.index].share.span());
  const PollutantField& p = map.pollutants[field.index];
  return MapCsv(map.grid, p.c.span(), p.pdk);
}

std::string FieldCsvName(const std::string& stem, const SiteMap& map, MapFieldRef field) {
  // Numbered by the group's place in the request, as GroupName numbers it: the request's first
  // group gives "<stem>-gruppa-1.csv".
  if (field.group) return stem + "-gruppa-" + std::to_string(map.groups[field.index].group + 1) + ".csv";
  return stem + "-" + std::to_string(map.pollutants[field.index].pollutant) + ".csv";
}

std::string MaximumLine(const FieldFacts& f, const std::string& csvName) {
  const auto n = [](double v) { return NumberText(v, ','); };
  const FieldMaximum& m = f.maximum;
  std::string line = f.name + "; ";
  if (f.group) {
    line += "максимум " + n(m.share) + " ПДК; с фоном " + n(m.shareWithBackground) + " ПДК";
  } else {
    line += "максимум " + n(m.value) + " мг/м³, " + n(m.share) + " ПДК; с фоном " +
            n(m.valueWithBackground) + " мг/м³, " + n(m.shareWithBackground) + " ПДК";
  }
  line += "; x = " + n(m.x) + " м, y = " + n(m.y) + " м; ветер " + n(m.direction) + "°, " +
          n(m.speed) + " м/с; " + csvName;
  return line;
}

}  // namespace mirtal
