#include "risk/health_risk.h"

namespace mirtal {

HazardClassFactors ClassFactors(std::int32_t hazardClass) {
  switch (hazardClass) {
    case 1:
      return {7.5, 2.4};
    case 2:
      return {6.0, 1.31};
    case 3:
      return {4.5, 1.0};
    case 4:
      return {3.0, 0.86};
    default:
      return {0.0, 0.0};
  }
}

PollutantRisk HealthRisk(std::int32_t hazardClass, double C, double pdk) {
  const HazardClassFactors f = ClassFactors(hazardClass);
  const Extended x = Extended(C) / (Extended(pdk) * Extended(f.K));
  const Extended Z = Exp(Extended(f.b) * Ln(x));
  const Extended R = Extended(1) - Exp(Ln(Extended(0.84L)) * Z * Extended(70));
  return {f.K, f.b, R.ToDouble()};
}

}  // namespace mirtal
