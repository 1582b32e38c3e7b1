#pragma once

#include <filesystem>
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

// Fails with a message naming the first setting a map cannot be calculated from.
void CheckSettings(const MapSettings& settings);

// karta.ini, in the folder of the results store.
std::filesystem::path MapSettingsPath();

struct LoadedMapSettings {
  MapSettings settings;
  std::string notice;  // one line when the defaults stood in for a missing or damaged file
};

// The settings of the file, or the defaults when it is missing or any entry is damaged.
LoadedMapSettings ReadMapSettings(const std::filesystem::path& path, const MapSettings& defaults);

// Writes the entries whose text differs from the file's, each through the store's atomic
// writer; fails with "Unable to write to <path>".
void WriteMapSettings(const std::filesystem::path& path, const MapSettings& settings);

}  // namespace mirtal
