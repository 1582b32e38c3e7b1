#pragma once

#include <string>
#include <vector>

#include "map/map_model.h"
#include "map/plan.h"
#include "store/results_store.h"

namespace mirtal {

// The emission window's sequence of sources on the map: each of the 18 with the kind its
// process makes of it, the geometry of that kind and its g/s of every pollutant.
inline constexpr int kPassSources = 18;

// The kind of source n (1 to 18) of the sequence. The unorganised processes (unloading,
// the open store, transport and transfer, loading, the machines' engines, bagging,
// grinding and sawing, mortar mixing, refuelling) are area sources; the cleaned or
// extracted air of the crusher, the mill, the workshops and the abrasive wheels, and the
// fuel store's breathing valves, leave through cold vents; the calcining kettle's hot
// aspiration air through a stack.
SourceKind PassSourceKind(int source);

// An area source's rectangle until the user draws it: a square of this side, m, at 2 m.
inline constexpr double kDefaultAreaSide = 20;
inline constexpr double kDefaultAreaHeight = 2;

// The 18 sources, each at `at`, with second emissions[n − 1] of source n and names[n − 1]
// ("Источник №n" where a name is missing); `emissions` holds the 18 sources' values.
std::vector<SiteSource> PassSources(const std::vector<PollutantValues>& emissions,
                                    const std::vector<std::string>& names, PlanPoint at);

}  // namespace mirtal
