#include "map/pass_sources.h"

#include <array>

#include "core/error.h"
#include "dispersion/dispersion.h"

namespace mirtal {
namespace {

// A vent's height, mouth and exit velocity, where its air leaves the building or the filter.
struct Vent {
  double H, D, w0;
};

struct PassSource {
  SourceKind kind;
  Vent vent;  // point sources
};

constexpr SourceKind kArea = SourceKind::kArea;
constexpr SourceKind kCold = SourceKind::kColdPoint;
constexpr SourceKind kHot = SourceKind::kHotPoint;

// After a cyclone or a filter the air leaves fast through a duct above the roof; the local
// exhausts of a workshop leave through a small fan above its wall; the fuel tanks breathe
// through valves on their tops.
constexpr Vent kCyclone{8, 0.5, 8};
constexpr Vent kBagFilter{12, 0.6, 10};
constexpr Vent kWorkshop{6, 0.3, 6};
constexpr Vent kWoodCyclone{8, 0.4, 8};
constexpr Vent kBreathingValves{4, 0.1, 0.5};
constexpr Vent kNone{0, 0, 0};

constexpr std::array<PassSource, kPassSources> kSources{{
    {kArea, kNone},             // 1 unloading gypsum stone from lorries
    {kArea, kNone},             // 2 wind over the open store
    {kCold, kCyclone},          // 3 the jaw crusher's cyclone
    {kArea, kNone},             // 4 the belt conveyor
    {kArea, kNone},             // 5 transfer into the hopper
    {kArea, kNone},             // 6 loading by excavator
    {kArea, kNone},             // 7 the machines' engines
    {kCold, kBagFilter},        // 8 the ball mill's bag filter
    {kHot, kNone},              // 9 the calcining kettle's aspiration: the site's stack
    {kArea, kNone},             // 10 bagging
    {kArea, kNone},             // 11 hand grinding
    {kArea, kNone},             // 12 sawing boards and blocks
    {kCold, kWorkshop},         // 13 the repair workshop's machine tools
    {kCold, kWoodCyclone},      // 14 the joinery's cyclone
    {kArea, kNone},             // 15 the mortar mixer
    {kCold, kWorkshop},         // 16 the abrasive wheels' extraction
    {kArea, kNone},             // 17 refuelling the machines
    {kCold, kBreathingValves},  // 18 the fuel store's tanks
}};

}  // namespace

SourceKind PassSourceKind(int source) {
  if (source < 1 || source > kPassSources)
    throw Error("No emission source " + std::to_string(source));
  return kSources[static_cast<std::size_t>(source - 1)].kind;
}

std::vector<SiteSource> PassSources(const std::vector<PollutantValues>& emissions,
                                    const std::vector<std::string>& names, PlanPoint at) {
  std::vector<SiteSource> sources;
  for (int n = 1; n <= kPassSources; ++n) {
    const std::size_t k = static_cast<std::size_t>(n - 1);
    const PassSource& p = kSources[k];
    SiteSource s;
    s.name = k < names.size() && !names[k].empty() ? names[k] : "Источник №" + std::to_string(n);
    s.kind = p.kind;
    s.X = at.x;
    s.Y = at.y;
    if (k < emissions.size()) s.M = emissions[k];
    switch (p.kind) {
      case SourceKind::kArea:
        s.H = kDefaultAreaHeight;
        s.length = kDefaultAreaSide;
        s.width = kDefaultAreaSide;
        break;
      case SourceKind::kColdPoint:
        s.H = p.vent.H;
        s.D = p.vent.D;
        s.w0 = p.vent.w0;
        break;
      case SourceKind::kHotPoint:
        s.H = kSourceHeight;
        s.D = kMouthDiameter;
        s.w0 = kExitVelocity;
        s.Tg = kGasTemperature;
        break;
    }
    sources.push_back(std::move(s));
  }
  return sources;
}

}  // namespace mirtal
