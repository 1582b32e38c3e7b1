// Figures of the calculation core: conversions, rounding, the emission pass, the
// dispersion calculation and the results store.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/numbers.h"
#include "dispersion/dispersion.h"
#include "emissions/emission_formulas.h"
#include "emissions/source_catalogue.h"
#include "store/ini_file.h"

namespace {

namespace fs = std::filesystem;

void BM_NumberText(benchmark::State& state) {
  double v = 0.0788333333333333;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mirtal::NumberText(v, ','));
    v += 1e-9;
  }
}
BENCHMARK(BM_NumberText);

void BM_TextToNumber(benchmark::State& state) {
  const std::string text = "0,0323972602739726";
  for (auto _ : state) benchmark::DoNotOptimize(mirtal::TextToNumber(text, ','));
}
BENCHMARK(BM_TextToNumber);

void BM_RoundScaled(benchmark::State& state) {
  double v = 2.4642;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mirtal::RoundScaled(1000, v));
    v += 1e-7;
  }
}
BENCHMARK(BM_RoundScaled);

std::vector<mirtal::SourceInputs> PresetInputs() {
  return mirtal::ShippedPresetInputs(mirtal::IniFile(fs::path(MIRTAL_DATA_DIR) / "tivro.ini"));
}

// The whole emission pass: every source computed and summed in turn.
void BM_EighteenSources(benchmark::State& state) {
  const std::vector<mirtal::SourceInputs> inputs = PresetInputs();
  auto pass = [&inputs] {
    mirtal::EmissionState s;
    for (std::uint32_t i = 0; i < inputs.size(); ++i)
      s = mirtal::ComputeSource(i, inputs[i], s).state;
    return s;
  };
  // The figures timed are those the program stores: "Sec" 1 is 0,623 and "God" 8 is 0,142.
  const mirtal::EmissionState once = pass();
  if (mirtal::RoundScaled(1000, once.SecondTotals[1]) != 0.623 ||
      mirtal::RoundScaled(1000, once.AnnualTotals[8]) != 0.142) {
    state.SkipWithError("the pass does not give the stored totals");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(pass());
}
BENCHMARK(BM_EighteenSources);

// Cm, Xm and the 200-point profile of the largest annual emission of the pass.
void BM_ComputeDispersion(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mirtal::ComputeDispersion(3.904, 20, 1));
}
BENCHMARK(BM_ComputeDispersion);

// A store with the shipped reference sections and a complete pass of results.
fs::path MakeStore() {
  const fs::path dir = fs::temp_directory_path() / ("mirtal-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "ridazoVI.ini";
  fs::remove(path);
  mirtal::IniFile ini(path);
  for (const char* section : {"Naz", "PDK", "a", "kp", "Sec", "God", "kop", "kon", "risk"})
    for (int k = 1; k <= 8; ++k) ini.Write(section, std::to_string(k), "0,123");
  return path;
}

void BM_StoreRead(benchmark::State& state) {
  const mirtal::IniFile ini(MakeStore());
  for (auto _ : state) benchmark::DoNotOptimize(ini.Read("risk", "8"));
  fs::remove_all(ini.path().parent_path());
}
BENCHMARK(BM_StoreRead);

// The sixteen writes after the last source, each an atomic replacement of the file.
void BM_SixteenStoreWrites(benchmark::State& state) {
  mirtal::IniFile ini(MakeStore());
  for (auto _ : state) {
    for (int p = 1; p <= 8; ++p) {
      ini.Write("Sec", std::to_string(p), "0,079");
      ini.Write("God", std::to_string(p), "2,464");
    }
  }
  fs::remove_all(ini.path().parent_path());
}
BENCHMARK(BM_SixteenStoreWrites)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
