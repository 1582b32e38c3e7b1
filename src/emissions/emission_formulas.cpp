#include "emissions/emission_formulas.h"

#include <string>

#include "core/error.h"
#include "core/fault.h"
#include "core/numbers.h"
#include "emissions/source_catalogue.h"
#include "store/ini_file.h"

namespace mirtal {
namespace {

using X = Extended;

// The pollutants fed by the sources.
constexpr int kGypsumDust = 1;
constexpr int kCarbonMonoxide = 2;
constexpr int kNitrogenOxide = 3;
constexpr int kMetalDust = 4;
constexpr int kWoodDust = 5;
constexpr int kCementDust = 6;
constexpr int kAbrasiveDust = 7;
constexpr int kHydrocarbons = 8;

// Second emissions of the machines, g/s, fixed by the machine type.
constexpr double kMillingMetal = 0.016473;
constexpr double kGrinding = 0.023;
constexpr double kDrilling = 0.026;
constexpr double kTurning = 0.0134;
constexpr double kCircularSaw = 0.00069;
constexpr double kJointer = 0.0409;
constexpr double kThicknesser = 0.0047;
constexpr double kMillingWood = 0.01647;

// The fuel store's results do not depend on its inputs.
constexpr double kFuelStoreSecond = 0.07883333333333334;
constexpr double kFuelStoreAnnual = 0.032397260273972606;

class Computation {
 public:
  explicit Computation(const EmissionState& before) { outcome_.state = before; }

  EmissionState& s() { return outcome_.state; }
  void Show(int box, double value) { outcome_.shown.at(static_cast<std::size_t>(box)) = value; }

  void SetTotals(int pollutant) {
    s().SecondTotals[pollutant] = s().SecondEmission;
    s().AnnualTotals[pollutant] = s().AnnualEmission;
  }
  void AddTotals(int pollutant) {
    AddSecond(pollutant, s().SecondEmission);
    AddAnnual(pollutant, s().AnnualEmission);
  }
  void AddSecond(int pollutant, double v) {
    s().SecondTotals[pollutant] = (X(s().SecondTotals[pollutant]) + X(v)).ToDouble();
  }
  void AddAnnual(int pollutant, double v) {
    s().AnnualTotals[pollutant] = (X(s().AnnualTotals[pollutant]) + X(v)).ToDouble();
  }

  SourceOutcome Result() const { return outcome_; }

 private:
  SourceOutcome outcome_;
};

// A source whose S and A go to Edit7 and Edit8.
void ShowPair(Computation& c) {
  c.Show(0, c.s().SecondEmission);
  c.Show(1, c.s().AnnualEmission);
}

// One machine of sources 13 and 14: fixed S, computed A shown in its own box.
void Machine(Computation& c, int box, int pollutant, double second, X annual, bool first) {
  c.s().SecondEmission = second;
  c.s().AnnualEmission = annual.ToDouble();
  c.Show(box, c.s().AnnualEmission);
  if (first) {
    c.SetTotals(pollutant);
  } else {
    c.AddTotals(pollutant);
  }
}

}  // namespace

SourceOutcome ComputeSource(std::uint32_t sourceIndex, const SourceInputs& in,
                            const EmissionState& before) {
  Computation c(before);
  double& S = c.s().SecondEmission;
  double& A = c.s().AnnualEmission;
  const X in1 = in.In1, in2 = in.In2, in3 = in.In3, in4 = in.In4, in5 = in.In5;

  switch (sourceIndex + 1) {
    case 1:
      S = (in1 * in2).ToDouble();
      A = (((X(S) * in3) * 3600) / 1000000).ToDouble();
      ShowPair(c);
      c.SetTotals(kGypsumDust);
      break;
    case 2:
      S = in1.ToDouble();
      A = (((X(S) * in2) * 3600) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 3:
      S = ((in2 * in3) * (1 - in4 / 100)).ToDouble();
      A = (((X(S) * in1) * 3600) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 4:
    case 5:
    case 8:
      S = (((in1 * in2) * (1 - in3 / 100)) / 3600).ToDouble();
      A = ((((in1 * in2) * (1 - in3 / 100)) * in4) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 6:
      S = ((((in1 * in2) * in3) * in4) / 3600).ToDouble();
      A = (((((in1 * in2) * in3) * in4) * in5) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 7:
      S = in2.ToDouble();
      A = (((in1 * in2) * 3600) / 1000000).ToDouble();
      ShowPair(c);
      c.SetTotals(kCarbonMonoxide);
      S = in3.ToDouble();
      A = (((in1 * in3) * 3600) / 1000000).ToDouble();
      c.Show(2, S);
      c.Show(3, A);
      // Nothing ever sets nitrogen oxide: it starts at zero and only this adds.
      c.AddTotals(kNitrogenOxide);
      break;
    case 9:
      S = (in1 * in2).ToDouble();
      A = ((((in1 * in2) * in3) * 3600) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 10:
      // In4 is shown and parsed but takes no part.
      S = (((in1 * in2) * 0.02L) / 3600).ToDouble();
      A = (((X(S) * in3) * 3600) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 11:
      S = ((in1 * in2) / 3600).ToDouble();
      A = (((X(S) * in1) * in3) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 12:
      S = (in1 * in2).ToDouble();
      A = ((((X(S) * in1) * in3) * 3600) / 1000000).ToDouble();
      ShowPair(c);
      c.AddTotals(kGypsumDust);
      break;
    case 13:
      Machine(c, 0, kMetalDust, kMillingMetal,
              (((((1 - in2) * in1) * 0.0097L) * in3) * 3600) / 1000000, true);
      Machine(c, 1, kMetalDust, kGrinding, (((1 - in2 / 2) * 0.11L) * in3) / 1000, false);
      Machine(c, 2, kMetalDust, kDrilling, ((((1 - in2) * 0.892L) * 2.13L) * in3) / 10000, false);
      Machine(c, 3, kMetalDust, kTurning, (((1 - in2) * 0.965L) * in3) / 10000, false);
      break;
    case 14: {
      const auto annual = [&](long double k) {
        return ((((1 - in2) * (X(k) * in1)) * in3) * 3600) / 1000000;
      };
      Machine(c, 0, kWoodDust, kCircularSaw, annual(0.023L), true);
      Machine(c, 1, kWoodDust, kJointer, annual(1.363L), false);
      Machine(c, 2, kWoodDust, kThicknesser, annual(0.156L), false);
      Machine(c, 3, kWoodDust, kMillingWood, annual(0.549L), false);
      break;
    }
    case 15:
      A = ((0.03L * in2) * in3).ToDouble();
      S = ((X(A) * 1000000) / (in1 * 3600)).ToDouble();
      ShowPair(c);
      c.SetTotals(kCementDust);
      break;
    case 16:
      A = (((in1 * in2) * (1 - in3)) / 1000).ToDouble();
      S = ((X(A) * 1000000) / (in1 * 3600)).ToDouble();
      ShowPair(c);
      c.SetTotals(kAbrasiveDust);
      break;
    case 17:
      S = ((0.04L * in1) / 40).ToDouble();
      c.Show(0, S);
      c.s().SecondTotals[kHydrocarbons] = S;
      S = ((0.04L * in2) / 40).ToDouble();
      c.Show(1, S);
      c.AddSecond(kHydrocarbons, S);
      A = (((0.2L * in3) * 3600) / 1000000).ToDouble();
      c.Show(2, A);
      c.s().AnnualTotals[kHydrocarbons] = A;
      A = (((0.0018L * in4) * 3600) / 1000000).ToDouble();
      c.Show(3, A);
      c.AddAnnual(kHydrocarbons, A);
      break;
    case 18:
      S = kFuelStoreSecond;
      A = kFuelStoreAnnual;
      ShowPair(c);
      c.AddTotals(kHydrocarbons);
      break;
    default:
      throw Error("No emission source " + std::to_string(sourceIndex + 1));
  }
  return c.Result();
}

PollutantValues SourceSecondEmissions(std::uint32_t sourceIndex, const SourceInputs& in) {
  // Every source sets or adds to its own pollutants' totals, so from nothing they are its own.
  return ComputeSource(sourceIndex, in, EmissionState{}).state.SecondTotals;
}

std::vector<SourceInputs> ShippedPresetInputs(const IniFile& table) {
  std::array<double, 6> boxes{1, 1, 1, 1, 1, 1};
  for (int k = 0; k < 3; ++k) boxes[k] = TextToNumber(kSource1Presets[k], ',');
  std::vector<SourceInputs> inputs;
  for (int source = 1; source <= 18; ++source) {
    if (source > 1) {
      const SourceTexts texts = ReadSourceTexts(table, source);
      for (int k = 0; k < LayoutOfSource(source).inputRows; ++k)
        boxes[k] = TextToNumber(texts.presets[k], ',');
    }
    inputs.push_back({boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5]});
  }
  return inputs;
}

std::vector<StoreEntry> TotalsEntries(const PollutantValues& second, const PollutantValues& annual,
                                      char separator) {
  std::vector<StoreEntry> entries;
  for (int p = 1; p <= kPollutantCount; ++p) {
    const std::string key = PollutantKey(p);
    entries.push_back(
        {std::string(kSecondSection), key, ScaledText(kThousandths, second[p], separator)});
    entries.push_back(
        {std::string(kAnnualSection), key, ScaledText(kThousandths, annual[p], separator)});
  }
  return entries;
}

void WriteTotals(IniFile& store, const PollutantValues& second, const PollutantValues& annual,
                 char separator) {
  for (const StoreEntry& e : TotalsEntries(second, annual, separator))
    store.Write(e.section, e.key, e.value);
}

}  // namespace mirtal
