#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/results_store.h"

namespace mirtal {

class IniFile;

inline constexpr std::uint32_t kLastSourceIndex = 17;

// The numbers parsed from the six input boxes.
struct SourceInputs {
  double In1 = 0, In2 = 0, In3 = 0, In4 = 0, In5 = 0, In6 = 0;
};

// What a computation leaves behind: the last pair computed and the running totals.
struct EmissionState {
  double SecondEmission = 0;
  double AnnualEmission = 0;
  PollutantValues SecondTotals;
  PollutantValues AnnualTotals;
};

struct SourceOutcome {
  EmissionState state;
  // The values for the result boxes Edit7 to Edit10; a box without one is left alone.
  std::array<std::optional<double>, 4> shown;
};

// Computes source sourceIndex + 1 (index 0 to 17) on top of the state before it.
// On a floating-point fault it throws and the caller's state stays as it was, so a
// corrected retry never counts a total twice.
SourceOutcome ComputeSource(std::uint32_t sourceIndex, const SourceInputs& in,
                            const EmissionState& before);

// What source sourceIndex + 1 emits by itself: its second emission of every pollutant.
PollutantValues SourceSecondEmissions(std::uint32_t sourceIndex, const SourceInputs& in);

// The inputs of the 18 sources as the emission window parses them with the shipped presets
// of the source table: a hidden box keeps the number it had.
std::vector<SourceInputs> ShippedPresetInputs(const IniFile& table);

struct StoreEntry {
  std::string section, key, value;
  friend bool operator==(const StoreEntry&, const StoreEntry&) = default;
};

// The sixteen entries "Sec" 1, "God" 1, "Sec" 2, ... "God" 8 in the order they are
// written, each total rounded to thousandths.
std::vector<StoreEntry> TotalsEntries(const PollutantValues& second, const PollutantValues& annual,
                                      char separator);

// Writes them in that order; a refused write stops at that entry.
void WriteTotals(IniFile& store, const PollutantValues& second, const PollutantValues& annual,
                 char separator);

}  // namespace mirtal
