#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "map/map_inputs.h"
#include "map/map_points.h"
#include "map/plan.h"

namespace mirtal {

// The isoline picture's backdrop, which the map's plan is unless the file says otherwise:
// its size in pixels.
inline constexpr int kPlanWidth = 524;
inline constexpr int kPlanHeight = 457;

// What the report dialog asks for and remembers: the title page's lines.
struct ReportDetails {
  std::string site;          // the site's name
  std::string address;
  std::string organisation;  // who made the assessment
  std::string author;
  friend bool operator==(const ReportDetails&, const ReportDetails&) = default;
};

// What the map window keeps between runs, in its own file beside the results store; the
// command-line map is calculated from the same file.
struct MapSettings {
  double scale = 1;  // metres per pixel of the plan picture
  double starX = 0;  // the pixel of the plan's marked centre, from the picture's top left
  double starY = 0;
  int planWidth = kPlanWidth;  // the plan picture's pixels, which the grid spans
  int planHeight = kPlanHeight;
  int pollutant = 1;  // what is shown: the pollutant, unless a group is
  int group = 0;      // the group shown, from 1; 0 for none
  MapRequest request;
  AssessmentPlaces places;  // the calculation points and the zones
  ReportDetails report;
};

inline const std::vector<double> kDefaultLevels{0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10};

// The site's own source (the concentration window's stack) at a point of the plan, emitting
// nothing yet.
SiteSource SiteStackAt(std::string name, PlanPoint at);

// The defaults: the site's stack at the star emitting the whole site's second emission
// `second` of every pollutant, the usual weather and levels, no background and no group.
MapSettings DefaultMapSettings(double starX, double starY, int planWidth, int planHeight,
                               const PollutantValues& second = {});

// The defaults the program starts from over a plan picture of that size: the star at the
// centre that the isoline picture marks on its drawing area.
MapSettings ProgramDefaults(int planWidth, int planHeight, const PollutantValues& second);

// The plan's point under the middle of the star's pixel.
PlanPoint StarOnPlan(const MapSettings& settings);

// What is wrong first with the settings, table by table and field by field in the window's
// order, or nothing.
std::optional<std::string> SettingsProblem(const MapSettings& settings,
                                           const StorePollutants& store);
// Fails with a message naming the first setting a map cannot be calculated from.
void CheckSettings(const MapSettings& settings, const StorePollutants& store);

// karta.ini, in the folder of the results store.
std::filesystem::path MapSettingsPath();

struct LoadedMapSettings {
  MapSettings settings;
  std::string notice;  // one line when defaults stood in for a missing file or damaged entries
  // The file was of the form that gave each source a share of the site's emission: each
  // share has been turned into g/s of every pollutant.
  bool fromShares = false;
};

// The settings of the file, as the window reads it. A damaged or missing entry costs only
// itself: a setting takes its default, a source or a group whose section is missing is left
// out (the defaults' sources stand in when none is left), and the notice names it; a
// missing file, or one without any of the entries, gives the defaults. A file that gives
// each source a share of the site's emission (the form before emissions per source) has
// each share turned into M = share / 100 × `second` of each pollutant, every source a hot
// point one.
LoadedMapSettings ReadMapSettings(const std::filesystem::path& path, const MapSettings& defaults,
                                  const PollutantValues& second = {});

// The same read strictly, as the command-line map reads it: the first entry that is
// damaged, unknown or out of the window's bounds fails with a message naming the file, its
// line and its key; a missing file fails too. Missing entries take their defaults.
MapSettings ReadMapSettingsStrictly(const std::filesystem::path& path, const MapSettings& defaults,
                                    const PollutantValues& second, const StorePollutants& store);

// Writes the whole file at once through the store's atomic writer, unless it holds just these
// settings already; fails with "Unable to write to <path>".
void WriteMapSettings(const std::filesystem::path& path, const MapSettings& settings);

}  // namespace mirtal
