/*
 * Gives the map tests their shipped data: each pollutant's ПДК read from its decimal-comma text,
 * and the sources of a typical pass, taken from the shipped table through the preset inputs and
 * their second emissions to places on the plan.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/numbers.h"
#include "emissions/emission_formulas.h"
#include "map/map_model.h"
#include "map/pass_sources.h"
#include "store/ini_file.h"
#include "support/shipped_reference.h"

namespace mirtal::test {

inline PollutantValues ShippedPdk() {
  PollutantValues pdk;
  // Pollutants count from 1, the array of texts from 0.
  for (int p = 1; p <= kPollutantCount; ++p) pdk[p] = TextToNumber(kShippedPdk[p - 1], ',');
  return pdk;
}

// The 18 sources of the typical pass at the plan's star, with the shipped presets.
inline std::vector<SiteSource> TypicalPass() {
  const IniFile table(std::filesystem::path(MIRTAL_SOURCE_DIR) / "data" / "tivro.ini");
  const auto inputs = ShippedPresetInputs(table);
  std::vector<PollutantValues> emissions;
  for (std::uint32_t i = 0; i < inputs.size(); ++i)
    emissions.push_back(SourceSecondEmissions(i, inputs[i]));
  return PassSources(emissions, {}, {262.5, 238.5});
}

}  // namespace mirtal::test
