#include "hazard/hazard_category.h"

#include "core/fault.h"
#include "core/numbers.h"
#include "store/ini_file.h"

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

void ReadHazardInputs(const IniFile& store, char separator, HazardInputs& inputs,
                      const std::function<void(int pollutant, const HazardRow& row)>& show) {
  for (int i = 1; i <= kPollutantCount; ++i) {
    HazardRow row;
    row.pdk = ReadEntry(store, kPdkSection, i);
    inputs.pdk[i] = TextToNumber(row.pdk, separator);
    inputs.emission[i] = ReadNumber(store, kAnnualSection, i, separator);
    row.exponent = ReadEntry(store, kExponentSection, i);
    inputs.exponent[i] = TextToNumber(row.exponent, separator);
    row.name = ReadEntry(store, kNameSection, i);
    row.emission = ScaledText(kTenThousandths, inputs.emission[i], separator);
    show(i, row);
  }
}

HazardTotals CalculateHazard(IniFile& store, const HazardInputs& inputs, char separator,
                             PollutantValues& kop,
                             const std::function<void(int pollutant, const std::string&)>& show) {
  HazardTotals totals;
  for (int i = 1; i <= kPollutantCount; ++i) {
    kop[i] = PollutantKop(inputs.emission[i], inputs.pdk[i], inputs.exponent[i]);
    const std::string text = ScaledText(kTenThousandths, kop[i], separator);
    store.Write(kKopSection, PollutantKey(i), text);
    show(i, text);
    totals.Add(inputs.emission[i], kop[i]);
  }
  return totals;
}

}  // namespace mirtal
