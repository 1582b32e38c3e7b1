#include "store/results_store.h"

#include "core/numbers.h"
#include "store/ini_file.h"

namespace mirtal {

std::string PollutantKey(int pollutant) { return IntegerText(pollutant); }

std::string ReadEntry(const IniFile& store, std::string_view section, int pollutant) {
  return store.Read(section, PollutantKey(pollutant));
}

double ReadNumber(const IniFile& store, std::string_view section, int pollutant, char separator) {
  return TextToNumber(ReadEntry(store, section, pollutant), separator);
}

std::int32_t ReadInteger(const IniFile& store, std::string_view section, int pollutant) {
  return TextToInteger(ReadEntry(store, section, pollutant));
}

std::string ScaledText(std::int32_t scale, double value, char separator) {
  return NumberText(RoundScaled(scale, value), separator);
}

PerPollutant<std::string> ReadPollutantNames(const IniFile& store) {
  PerPollutant<std::string> names;
  for (int i = 1; i <= kPollutantCount; ++i) names[i] = ReadEntry(store, kNameSection, i);
  return names;
}

}  // namespace mirtal
