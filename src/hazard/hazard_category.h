#pragma once

#include <functional>
#include <string>

#include "store/results_store.h"

namespace mirtal {

class IniFile;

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

// What a showing reads for the calculations that follow: ПДК, M and a per pollutant.
struct HazardInputs {
  PollutantValues pdk;
  PollutantValues emission;
  PollutantValues exponent;
};

// A pollutant's row of the grid: the name, ПДК and a as stored, M to 1/10000.
struct HazardRow {
  std::string name;
  std::string pdk;
  std::string emission;
  std::string exponent;
};

// What a showing reads, pollutant by pollutant: "PDK", "God" and "a", each converted
// before the next is read, then the name; each row goes to `show` once read. A text
// that is no number stops at its pollutant: the rows before it are shown, and the
// figures read before the failure are kept.
void ReadHazardInputs(const IniFile& store, char separator, HazardInputs& inputs,
                      const std::function<void(int pollutant, const HazardRow& row)>& show);

// "Расчет": for each pollutant in order its КОП, written to "kop" to 1/10000 and the
// same text handed to `show`. A fault or a refused write stops at its pollutant, the
// ones before it written and shown; the totals come back only from a whole run.
HazardTotals CalculateHazard(IniFile& store, const HazardInputs& inputs, char separator,
                             PollutantValues& kop,
                             const std::function<void(int pollutant, const std::string&)>& show);

}  // namespace mirtal
