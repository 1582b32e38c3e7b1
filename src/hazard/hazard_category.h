#pragma once

#include <string>

namespace mirtal {

// The КОП value of one pollutant, (M / ПДК) to the power a, taken as
// e^(a * ln(M / ПДК)) in extended precision and rounded to double.
double PollutantKop(double emission, double pdk, double exponent);

// The two running totals of a calculation, summed from the unrounded values.
class HazardTotals {
 public:
  void Add(double emission, double kop);
  double Emission() const { return emission_; }
  double Kop() const { return kop_; }

 private:
  double emission_ = 0;
  double kop_ = 0;
};

// The hazard class 1 to 4 of the site from its unrounded КОП total; every lower
// bound belongs to its class and a total below 1000, zero included, is class 4.
int HazardClass(double kopTotal);

// "Источник относится к  <class>  классу опасности".
std::string HazardSentence(int hazardClass);

// The number text of a value through RoundScaled with scale 10000, the form of
// the grid's emissions, КОП values and totals and of the stored "kop".
std::string TenThousandthsText(double value, char separator);

}  // namespace mirtal
