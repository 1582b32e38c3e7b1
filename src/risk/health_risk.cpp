#include "risk/health_risk.h"

#include "core/fault.h"
#include "core/numbers.h"
#include "store/ini_file.h"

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

PerPollutant<RiskShownEntries> ReadRiskShownEntries(const IniFile& store) {
  PerPollutant<RiskShownEntries> rows;
  for (int i = 1; i <= kPollutantCount; ++i) {
    rows[i] = {ReadEntry(store, kNameSection, i), ReadEntry(store, kPdkSection, i),
               ReadEntry(store, kConcentrationSection, i), ReadEntry(store, kClassSection, i)};
  }
  return rows;
}

void CalculateRisks(IniFile& store, char separator, PollutantValues& values,
                    const std::function<void(int pollutant, const RiskRowTexts& row)>& show) {
  for (int i = 1; i <= kPollutantCount; ++i) {
    const std::int32_t c = ReadInteger(store, kClassSection, i);
    const double C = ReadNumber(store, kConcentrationSection, i, separator);
    const double pdk = ReadNumber(store, kPdkSection, i, separator);
    const PollutantRisk risk = HealthRisk(c, C, pdk);
    values[i] = risk.R;
    show(i, {NumberText(risk.K, separator), NumberText(risk.b, separator),
             ScaledText(kTenThousandths, risk.R, separator)});
    store.Write(kRiskSection, PollutantKey(i), ScaledText(kThousandths, risk.R, separator));
  }
}

}  // namespace mirtal
