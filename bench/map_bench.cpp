// The computed concentration map: the site's one source as the window has mapped it, the
// typical site's 18 sources with all their pollutants, a heavy map of one pollutant and of
// eight, and an area source against its sub-sources as point sources; on one thread and on
// every core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "core/numbers.h"
#include "emissions/emission_formulas.h"
#include "map/concentration_map.h"
#include "map/pass_sources.h"
#include "store/ini_file.h"

namespace {

namespace fs = std::filesystem;
using mirtal::MapGrid;
using mirtal::MapSource;
using mirtal::SiteMapRequest;
using mirtal::SiteSource;

// The plan of the shipped picture, m, and the star at its centre.
constexpr double kPlanWidth = 524;
constexpr double kPlanHeight = 457;
constexpr mirtal::PlanPoint kStar{262.5, 238.5};

struct Map {
  std::vector<MapSource> sources;
  MapGrid grid;
};

// The site's source at the plan's centre, 5 m steps over the plan and the margin that
// holds the lowest default level, 0.05 of the gypsum dust's ПДК of 0.15 mg/m³.
Map DefaultMap() {
  Map m;
  m.sources = {{kStar.x, kStar.y, 10, 0.5, 4, 100, 0.623}};
  const mirtal::LowestLine lowest{0.05 * 0.15, {}, {}};
  m.grid = *mirtal::GridOver(kPlanWidth, kPlanHeight, 5, {mirtal::PlumeOf(m.sources[0], {})},
                             nullptr, &lowest);
  return m;
}

// The same over the least margin, 2·Xm.
Map DefaultMapLeastMargin() {
  Map m = DefaultMap();
  m.grid = *mirtal::GridOver(kPlanWidth, kPlanHeight, 5, {mirtal::PlumeOf(m.sources[0], {})});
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

// The ПДК of the shipped store.
mirtal::PollutantValues ShippedPdk() {
  const mirtal::IniFile store(fs::path(MIRTAL_DATA_DIR) / "ridazoVI.ini");
  mirtal::PollutantValues pdk;
  for (int p = 1; p <= mirtal::kPollutantCount; ++p)
    pdk[p] = mirtal::ReadNumber(store, "PDK", p, ',');
  return pdk;
}

// The 18 sources of the typical pass with the shipped presets, each with its own g/s.
std::vector<SiteSource> PassSources(mirtal::PlanPoint at) {
  const auto inputs =
      mirtal::ShippedPresetInputs(mirtal::IniFile(fs::path(MIRTAL_DATA_DIR) / "tivro.ini"));
  std::vector<mirtal::PollutantValues> emissions;
  for (std::uint32_t i = 0; i < inputs.size(); ++i)
    emissions.push_back(mirtal::SourceSecondEmissions(i, inputs[i]));
  return mirtal::PassSources(emissions, {}, at);
}

// The typical site as the map first shows it: the 18 sources at the plan's star, every
// pollutant, 5 m steps over the plan and the margin holding 0.05 of every ПДК.
SiteMapRequest DefaultSite() {
  SiteMapRequest r;
  r.sources = PassSources(kStar);
  r.pdk = ShippedPdk();
  r.grid = *mirtal::SiteGrid(r, kPlanWidth, kPlanHeight, 5, 0.05);
  return r;
}

// The same sources moved apart over the plan, on the same grid.
SiteMapRequest SpreadSite() {
  SiteMapRequest r = DefaultSite();
  for (std::size_t k = 0; k < r.sources.size(); ++k) {
    r.sources[k].X = 60 + 80 * static_cast<double>(k % 6);
    r.sources[k].Y = 90 + 140 * static_cast<double>(k / 6);
  }
  return r;
}

// The heavy map's sources emitting all eight pollutants in proportions of their own.
SiteMapRequest HeavySite() {
  const Map m = HeavyMap();
  SiteMapRequest r;
  for (std::size_t k = 0; k < m.sources.size(); ++k) {
    SiteSource site = mirtal::HotSiteSource(m.sources[k], 1);
    for (int p = 1; p <= mirtal::kPollutantCount; ++p)
      site.M[p] = m.sources[k].M * (1 + static_cast<double>((k + p) % 5)) / 3;
    r.sources.push_back(site);
  }
  r.pdk = ShippedPdk();
  r.grid = m.grid;
  return r;
}

// A default area source alone, over 2 km² at 10 m steps.
SiteMapRequest AreaSite() {
  SiteMapRequest r;
  r.sources = {PassSources(kStar).front()};
  r.pdk = ShippedPdk();
  r.grid.step = 10;
  r.grid.i0 = -75;
  r.grid.j0 = -75;
  r.grid.nx = 201;
  r.grid.ny = 201;
  return r;
}

// Its finest level's cells as cold point sources of the same very-low-speed form.
SiteMapRequest AreaCellsAsPoints() {
  SiteMapRequest r = AreaSite();
  const SiteSource area = r.sources.front();
  const auto levels = mirtal::AreaLevels(area.length, area.width, area.H, r.weather.F);
  const mirtal::AreaLevel& finest = levels.front();
  const mirtal::AreaAxes axes = mirtal::AxesOf(area.rotation);
  const double cells = static_cast<double>(finest.along) * finest.across;
  r.sources.clear();
  for (int i = 0; i < finest.along; ++i) {
    for (int j = 0; j < finest.across; ++j) {
      const double along = -area.length / 2 + (i + 0.5) * area.length / finest.along;
      const double across = -area.width / 2 + (j + 0.5) * area.width / finest.across;
      SiteSource cell;
      cell.kind = mirtal::SourceKind::kColdPoint;
      cell.X = area.X + along * axes.ax + across * axes.bx;
      cell.Y = area.Y + along * axes.ay + across * axes.by;
      cell.H = area.H;
      cell.D = 0.1;
      cell.w0 = 0.1;  // v′m well below 0.5
      for (int p = 1; p <= mirtal::kPollutantCount; ++p) cell.M[p] = area.M[p] / cells;
      r.sources.push_back(cell);
    }
  }
  return r;
}

void Run(benchmark::State& state, const Map& m) {
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        mirtal::ComputeConcentrationMap(m.sources, {}, {}, m.grid, threads).max);
  }
  state.counters["nodes"] = static_cast<double>(m.grid.Nodes());
}

// The time of the calculation: giving the fields' memory back after it is the caller's
// (40 to 60 ms for the typical site's 8 fields of 4 million nodes, 256 MB).
void RunSite(benchmark::State& state, const SiteMapRequest& r) {
  const auto threads = static_cast<unsigned>(state.range(0));
  std::size_t fields = 0;
  for (auto _ : state) {
    auto map = std::make_unique<mirtal::SiteMap>(mirtal::ComputeSiteMap(r, threads));
    fields = map->pollutants.size() + map->groups.size();
    benchmark::DoNotOptimize(map->pollutants.front().maximum.value);
    state.PauseTiming();
    map.reset();
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(r.grid.Nodes());
  state.counters["fields"] = static_cast<double>(fields);
}

// 200 points about the typical site: 160 along a boundary 100 m beyond the plan's edges,
// 40 in a block 300 m to the west; what the points add to a calculation of the map.
void BM_PointFigures(benchmark::State& state) {
  const SiteMapRequest r = DefaultSite();
  std::vector<mirtal::PlanPoint> points;
  const double x0 = -100, y0 = -100, x1 = kPlanWidth + 100, y1 = kPlanHeight + 100;
  const double perimeter = 2 * (x1 - x0 + y1 - y0);
  for (int k = 0; k < 160; ++k) {
    double d = perimeter * k / 160;
    if (d < x1 - x0) points.push_back({x0 + d, y0});
    else if ((d -= x1 - x0) < y1 - y0) points.push_back({x1, y0 + d});
    else if ((d -= y1 - y0) < x1 - x0) points.push_back({x1 - d, y1});
    else points.push_back({x0, y1 - (d - (x1 - x0))});
  }
  for (int k = 0; k < 40; ++k) points.push_back({-300.0 - 10 * (k % 8), 150.0 + 20 * (k / 8)});
  const auto threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(mirtal::ComputePointFigures(r, points, threads).front().value);
  state.counters["points"] = static_cast<double>(points.size());
}

void BM_DefaultMap(benchmark::State& state) { Run(state, DefaultMap()); }
void BM_DefaultMapLeastMargin(benchmark::State& state) { Run(state, DefaultMapLeastMargin()); }
void BM_HeavyMap(benchmark::State& state) { Run(state, HeavyMap()); }
void BM_DefaultSite(benchmark::State& state) { RunSite(state, DefaultSite()); }
void BM_SpreadSite(benchmark::State& state) { RunSite(state, SpreadSite()); }
void BM_HeavySite(benchmark::State& state) { RunSite(state, HeavySite()); }
void BM_AreaSource(benchmark::State& state) { RunSite(state, AreaSite()); }
void BM_AreaCellsAsPoints(benchmark::State& state) { RunSite(state, AreaCellsAsPoints()); }

const int kCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

#define MAP_BENCHMARK(name) \
  BENCHMARK(name)->ArgName("threads")->Arg(1)->Arg(kCores)->UseRealTime()->Unit(benchmark::kMillisecond)

MAP_BENCHMARK(BM_DefaultMap);
MAP_BENCHMARK(BM_DefaultMapLeastMargin);
MAP_BENCHMARK(BM_HeavyMap);
MAP_BENCHMARK(BM_DefaultSite);
MAP_BENCHMARK(BM_SpreadSite);
MAP_BENCHMARK(BM_HeavySite);
MAP_BENCHMARK(BM_AreaSource);
MAP_BENCHMARK(BM_AreaCellsAsPoints);
MAP_BENCHMARK(BM_PointFigures);

}  // namespace

BENCHMARK_MAIN();
