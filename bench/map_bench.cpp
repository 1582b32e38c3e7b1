// The computed concentration map: the default map and a heavy one, on one thread and on
// every core.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "map/concentration_map.h"

namespace {

using mirtal::MapGrid;
using mirtal::MapSource;

struct Map {
  std::vector<MapSource> sources;
  MapGrid grid;
};

// The site's source at the plan's centre, 5 m steps over the plan and the margin that
// holds the lowest default level, 0.05 of the gypsum dust's ПДК of 0.15 mg/m³.
Map DefaultMap() {
  Map m;
  m.sources = {{262.5, 238.5, 10, 0.5, 4, 100, 0.623}};
  const mirtal::LowestLine lowest{0.05 * 0.15, {}, {}};
  m.grid = *mirtal::GridOver(524, 457, 5, {mirtal::PlumeOf(m.sources[0], {})}, nullptr, &lowest);
  return m;
}

// The same over the least margin, 2·Xm.
Map DefaultMapLeastMargin() {
  Map m = DefaultMap();
  m.grid = *mirtal::GridOver(524, 457, 5, {mirtal::PlumeOf(m.sources[0], {})});
  return m;
}

// Twenty sources of different heights and lifts spread over 1 km², 10 m steps over it.
Map HeavyMap() {
  Map m;
  for (int k = 0; k < 20; ++k) {
    const double X = 100 + 200 * (k % 5);
    const double Y = 125 + 250 * (k / 5);
    m.sources.push_back({X, Y, 8.0 + 2 * k, 0.4 + 0.05 * k, 3.0 + 0.5 * (k % 7),
                         60.0 + 10 * (k % 9), 0.05 + 0.02 * k});
  }
  m.grid.step = 10;
  m.grid.nx = 101;
  m.grid.ny = 101;
  return m;
}

void Run(benchmark::State& state, const Map& m) {
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        mirtal::ComputeConcentrationMap(m.sources, {}, {}, m.grid, threads).max);
  }
  state.counters["nodes"] = static_cast<double>(m.grid.Nodes());
}

void BM_DefaultMap(benchmark::State& state) { Run(state, DefaultMap()); }
void BM_DefaultMapLeastMargin(benchmark::State& state) { Run(state, DefaultMapLeastMargin()); }
void BM_HeavyMap(benchmark::State& state) { Run(state, HeavyMap()); }

const int kCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(BM_DefaultMap)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(kCores)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultMapLeastMargin)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(kCores)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeavyMap)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(kCores)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
