#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "map/map_inputs.h"
#include "map/plan.h"

namespace mirtal {

// What the map window keeps between runs, in its own file beside the results store.
struct MapSettings {
  double scale = 1;  // metres per pixel of the plan picture
  double starX = 0;  // the pixel of the plan's marked centre, from the picture's top left
  double starY = 0;
  int pollutant = 1;
  MapRequest request;
};

inline const std::vector<double> kDefaultLevels{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10};

// A row of the site's own source (the concentration window's) at a point of the plan.
MapSourceRow SiteSourceRow(std::string name, PlanPoint at, double share);

// The defaults: the site's source at the star, all 100 %, the usual weather and levels.
MapSettings DefaultMapSettings(double starX, double starY, double pictureHeight);

// What is wrong first with the settings, field by field in the window's order, or nothing.
std::optional<std::string> SettingsProblem(const MapSettings& settings);
// Fails with a message naming the first setting a map cannot be calculated from.
void CheckSettings(const MapSettings& settings);

// karta.ini, in the folder of the results store.
std::filesystem::path MapSettingsPath();

struct LoadedMapSettings {
  MapSettings settings;
  std::string notice;  // one line when defaults stood in for a missing file or damaged entries
};

// The settings of the file. A damaged or missing entry costs only itself: a setting takes
// its default, a source row is left out (the defaults' sources stand in when none is left),
// and the notice names it; a missing file, or one without any of the entries, gives the
// defaults.
LoadedMapSettings ReadMapSettings(const std::filesystem::path& path, const MapSettings& defaults);

// Writes the whole file at once through the store's atomic writer, unless it holds just these
// settings already; fails with "Unable to write to <path>".
void WriteMapSettings(const std::filesystem::path& path, const MapSettings& settings);

}  // namespace mirtal
