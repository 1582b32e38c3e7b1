#include "hazard/hazard_category.h"

#include "store/fault.h"
#include "store/numbers.h"

namespace mirtal {

double PollutantKop(double emission, double pdk, double exponent) {
  const Extended ratio = Extended(emission) / Extended(pdk);
  return Exp(Extended(exponent) * Ln(ratio)).ToDouble();
}

// Each sum is formed in extended precision and kept as a double.
void HazardTotals::Add(double emission, double kop) {
  kop_ = (Extended(kop_) + Extended(kop)).ToDouble();
  emission_ = (Extended(emission_) + Extended(emission)).ToDouble();
}

int HazardClass(double kopTotal) {
  if (kopTotal >= 1000000) return 1;
  if (kopTotal >= 10000) return 2;
  if (kopTotal >= 1000) return 3;
  return 4;
}

std::string HazardSentence(int hazardClass) {
  return "Источник относится к  " + IntegerText(hazardClass) + "  классу опасности";
}

std::string TenThousandthsText(double value, char separator) {
  return NumberText(RoundScaled(10000, value), separator);
}

}  // namespace mirtal
