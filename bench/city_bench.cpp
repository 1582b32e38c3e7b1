// The city of scripts/bench --city: the settings file that bench/city.py writes (its path in
// MIRTAL_CITY), read as mirtal-karta reads it, its map on 1, 4 and every core.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "core/numbers.h"
#include "map/concentration_map.h"
#include "map/map_calculation.h"
#include "map/map_inputs.h"
#include "map/map_settings.h"
#include "store/ini_file.h"
#include "store/results_store.h"

namespace {

namespace fs = std::filesystem;

// Runs on the benchmark's first call, not at start-up, so listing the benchmarks works without the
// variable; a run without it ends the process with code 2.
mirtal::SiteMapRequest CityRequest() {
  const char* path = std::getenv("MIRTAL_CITY");
  if (!path) {
    std::fprintf(stderr, "MIRTAL_CITY names no settings file\n");
    std::exit(2);
  }
  const mirtal::IniFile storeFile(fs::path(MIRTAL_DATA_DIR) / "ridazoVI.ini");
  const mirtal::StorePollutants store = mirtal::ReadStorePollutants(storeFile, ",.");
  mirtal::PollutantValues second;
  const mirtal::MapSettings settings = mirtal::ReadMapSettingsStrictly(
      path, mirtal::ProgramDefaults(mirtal::kPlanWidth, mirtal::kPlanHeight, second), second, store);
  return mirtal::SettingsRequest(settings, store, ',');
}

void BM_City(benchmark::State& state) {
  // Built once, before the timed loop, and shared by the runs at every thread count, so reading
  // the files is never timed.
  static const mirtal::SiteMapRequest r = CityRequest();
  for (auto _ : state) {
    // The map is local to the loop body, so freeing its memory counts in the time.
    const mirtal::SiteMap map = mirtal::ComputeSiteMap(r, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(map.pollutants.front().maximum.value);
  }
  state.counters["nodes"] = static_cast<double>(r.grid.Nodes());
  state.counters["sources"] = static_cast<double>(r.sources.size());
}

// hardware_concurrency() may return 0 when the count is unknown; max makes that 1 thread.
const int kCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

// One calculation per thread count; wall time is used because the main thread's CPU time would
// leave out work done on other threads.
BENCHMARK(BM_City)->ArgName("threads")->Arg(1)->Arg(4)->Arg(kCores)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
