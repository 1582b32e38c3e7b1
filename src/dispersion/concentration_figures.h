#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dispersion/dispersion.h"

namespace mirtal {

class IniFile;

// The profile points that the concentration window lists: 50 to 5000 m.
inline constexpr int kListedPoints = 100;

// What one "Расчет" of the concentration window shows and keeps.
struct ConcentrationFigures {
  DispersionResult result;
  std::vector<DotBox> dots;
  // "Вещество <pollutant> достигает своей максимальной концентрации <Cm> на
  // расстоянии <Xm> м", both to 1/1000.
  std::string sentence;
  double savedConcentration = 0;   // Cm to 1/1000, what "Сохранить" stores
  std::vector<std::string> lines;  // "x=<distance> c=<concentration>", unrounded
};

// Reads the pollutant's "God" (pollutant 0 has none) and converts it, then the air
// temperature and the terrain coefficient, in that order, and runs the dispersion;
// fails at the first text that is no number, or with the dispersion's fault.
ConcentrationFigures CalculateConcentration(const IniFile& store, int pollutant,
                                            std::string_view pollutantText,
                                            std::string_view temperature, std::string_view terrain,
                                            char separator);

// "Сохранить": the saved concentration under its pollutant in "kon".
void SaveConcentration(IniFile& store, int pollutant, double savedConcentration, char separator);

}  // namespace mirtal
