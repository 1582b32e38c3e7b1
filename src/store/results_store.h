#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirtal {

class IniFile;

// The results store ridazoVI.ini: every section holds one entry per pollutant, keyed
// by its number "1" to "8". Four sections are reference data that ship with the
// program and are never written; five hold results, each written by one window.
inline constexpr int kPollutantCount = 8;

inline constexpr std::string_view kNameSection = "Naz";    // the pollutant's name
inline constexpr std::string_view kPdkSection = "PDK";     // its permissible concentration
inline constexpr std::string_view kExponentSection = "a";  // the exponent of its КОП
inline constexpr std::string_view kClassSection = "kp";    // its hazard class, 1 to 4

inline constexpr std::string_view kSecondSection = "Sec";  // second emissions, emission window
inline constexpr std::string_view kAnnualSection = "God";  // annual emissions, emission window
inline constexpr std::string_view kKopSection = "kop";     // КОП values, hazard category window
inline constexpr std::string_view kConcentrationSection = "kon";  // concentration window
inline constexpr std::string_view kRiskSection = "risk";          // health risk window

// The two scales of RoundScaled: "Sec", "God", "kon" and "risk" are stored to
// thousandths; "kop" and the figures of the hazard and risk grids to ten-thousandths.
inline constexpr std::int32_t kThousandths = 1000;
inline constexpr std::int32_t kTenThousandths = 10000;

// Values indexed by pollutant number 1 to 8.
template <class T>
class PerPollutant {
 public:
  T& operator[](int pollutant) { return values_.at(Index(pollutant)); }
  const T& operator[](int pollutant) const { return values_.at(Index(pollutant)); }
  void Clear() { values_.fill(T{}); }
  friend bool operator==(const PerPollutant&, const PerPollutant&) = default;

 private:
  static std::size_t Index(int pollutant) { return static_cast<std::size_t>(pollutant - 1); }

  std::array<T, kPollutantCount> values_{};
};

using PollutantValues = PerPollutant<double>;

// The key of a pollutant in every section.
std::string PollutantKey(int pollutant);

// The pollutant's entry as stored; empty when absent.
std::string ReadEntry(const IniFile& store, std::string_view section, int pollutant);
// The entry converted to a number or to an integer; an absent entry fails as an
// empty text does.
double ReadNumber(const IniFile& store, std::string_view section, int pollutant, char separator);
std::int32_t ReadInteger(const IniFile& store, std::string_view section, int pollutant);

// The number text of a value rounded to a multiple of 1/scale.
std::string ScaledText(std::int32_t scale, double value, char separator);

// The eight names of "Naz".
PerPollutant<std::string> ReadPollutantNames(const IniFile& store);

}  // namespace mirtal
