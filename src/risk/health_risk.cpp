#include "risk/health_risk.h"

namespace mirtal {

HazardClassFactors ClassFactors(std::int32_t hazardClass) {
  switch (hazardClass) {
    case 1:
      return {7.5L, 2.4L};
    case 2:
      return {6.0L, 1.31L};
    case 3:
      return {4.5L, 1.0L};
    case 4:
      return {3.0L, 0.86L};
    default:
      return {0.0L, 0.0L};
  }
}

PollutantRisk HealthRisk(std::int32_t hazardClass, double C, double pdk) {
  const HazardClassFactors f = ClassFactors(hazardClass);
  const Extended x = Extended(C) / (Extended(pdk) * f.K);
  const Extended Z = Exp(f.b * Ln(x));
  const Extended R = Extended(1) - Exp(Ln(Extended(0.84L)) * Z * Extended(70));
  return {f.K.ToDouble(), f.b.ToDouble(), R.ToDouble()};
}

}  // namespace mirtal
