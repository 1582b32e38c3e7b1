#include "dispersion/concentration_figures.h"

#include "core/numbers.h"
#include "store/ini_file.h"
#include "store/results_store.h"

namespace mirtal {

ConcentrationFigures CalculateConcentration(const IniFile& store, int pollutant,
                                            std::string_view pollutantText,
                                            std::string_view temperature, std::string_view terrain,
                                            char separator) {
  const double M = ReadNumber(store, kAnnualSection, pollutant, separator);
  const double Tv = TextToNumber(temperature, separator);
  const double eta = TextToNumber(terrain, separator);

  ConcentrationFigures figures;
  figures.result = ComputeDispersion(M, Tv, eta);
  const DispersionResult& r = figures.result;
  figures.dots = ProfileDots(r);
  figures.sentence = "Вещество " + std::string(pollutantText) +
                     " достигает своей максимальной концентрации " +
                     ScaledText(kThousandths, r.Cm, separator) + " на расстоянии " +
                     ScaledText(kThousandths, r.Xm, separator) + " м";
  figures.savedConcentration = RoundScaled(kThousandths, r.Cm);
  for (int i = 0; i < kListedPoints; ++i) {
    figures.lines.push_back("x=" + NumberText(r.x[i], separator) +
                            " c=" + NumberText(r.c[i], separator));
  }
  return figures;
}

void SaveConcentration(IniFile& store, int pollutant, double savedConcentration, char separator) {
  store.Write(kConcentrationSection, PollutantKey(pollutant),
              NumberText(savedConcentration, separator));
}

}  // namespace mirtal
