#pragma once

#include <cstdint>

#include "store/fault.h"

namespace mirtal {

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

}  // namespace mirtal
