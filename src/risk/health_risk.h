#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/results_store.h"

namespace mirtal {

class IniFile;

// The safety factor and the isoeffect coefficient of a hazard class, held as the
// doubles the calculation keeps them in.
struct HazardClassFactors {
  double K;
  double b;
};

// Classes 1 to 4; any other class gets zeros, so its risk fails on the division.
HazardClassFactors ClassFactors(std::int32_t hazardClass);

// What one pollutant's row of the risk calculation keeps, each rounded to double.
struct PollutantRisk {
  double K = 0;
  double b = 0;
  double R = 0;
};

// The health risk of a concentration C against its permissible concentration pdk:
// Z = (C / (pdk * K))^b and R = 1 - 0.84^(70 * Z), in extended precision.
PollutantRisk HealthRisk(std::int32_t hazardClass, double C, double pdk);

// A pollutant's row of the grid as a showing fills it: the stored texts of "Naz",
// "PDK", "kon" and "kp", unconverted; an absent entry is an empty text.
struct RiskShownEntries {
  std::string name;
  std::string pdk;
  std::string concentration;
  std::string hazardClass;
};
PerPollutant<RiskShownEntries> ReadRiskShownEntries(const IniFile& store);

// The computed cells of a pollutant's row: K, b and the risk to 1/10000.
struct RiskRowTexts {
  std::string K;
  std::string b;
  std::string risk;
};

// "Расчет", pollutant by pollutant: "kp" as an integer, "kon" and "PDK" as numbers,
// each converted before the next is read; the risk unrounded into `values`, the row
// to `show`, then "risk" written to 1/1000. A failure stops at its pollutant with
// the ones before it done and the later values as they were.
void CalculateRisks(IniFile& store, char separator, PollutantValues& values,
                    const std::function<void(int pollutant, const RiskRowTexts& row)>& show);

}  // namespace mirtal
