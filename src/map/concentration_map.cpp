// The computed map's field: the highest ground-level concentration at every node of the
// grid over the winds of the scan, summed over the sources, by the single-source method
// (OND-86) of each source. Notation, as in the method:
//
//   Cm, Xm   a source's highest ground-level concentration at its dangerous wind speed,
//            mg/m³, and its distance downwind, m
//   um       the dangerous wind speed, m/s
//   u, u*    a wind speed of the scan and the highest one, m/s
//   k        u / um
//   r, p     the shares of Cm and Xm at the speed u: Cmu = r(k)·Cm, mg/m³, and
//            Xmu = p(k)·Xm, m (ConcentrationRatio and DistanceRatio)
//   θ        the direction the wind blows from, degrees clockwise from north
//   ex, ey   the unit vector downwind, east and north
//   dx, dy   a node less its source, east and north, m
//   x, y     the node's distance from its source along the wind and across it, m;
//            x ≤ 0 lies upwind, where the source adds nothing
//   ξ        x / Xmu
//   s1       the axis factor at ξ: (3ξ⁴ − 8ξ³ + 6ξ²) up to 1, 1.13 / (0.13ξ² + 1) up to 8,
//            and beyond ξ / (3.58ξ² − 35.2ξ + 120) for F ≤ 1.5, else
//            1 / (0.1ξ² + 2.47ξ − 17.8)
//   F        the settling coefficient
//   q        y²/x²
//   ty       the crosswind argument: min(u, 5)·q (speedFactor holds the min(u, 5))
//   P        1 + 5ty + 12.8ty² + 17ty³ + 45.1ty⁴
//   s2       the crosswind factor 1 / P²
//   c        one source's concentration at a node, s1·s2·Cmu, mg/m³; the field holds at each
//            node the highest sum of c over the sources at one wind (θ, u)
//
// This file holds the loops over the nodes, compiled with their own flags (see
// CMakeLists.txt); the plumes at each speed and the directions are prepared once before
// them (prepared_scan.cpp).
#include "map/concentration_map.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>

#include "core/fault.h"
#include "map/prepared_scan.h"

namespace mirtal {
namespace {

// The inner loops work four nodes at a time in the compiler's generic vectors, which
// choose between branches lane by lane after working both, so no lane ever takes a
// branch it could fault in and the status flags hold only real faults.
using Vector4 = double __attribute__((vector_size(32)));
using Mask = decltype(Vector4{} > Vector4{});  // lanes of all ones or zeros
constexpr int kWidth = 4;
constexpr int kVectors = kBlockNodes / kWidth;

constexpr Vector4 Splat(double x) { return Vector4{x, x, x, x}; }

// One value for each node of a block, in vectors.
struct alignas(64) Lanes {
  Vector4 v[kVectors];
  double get(int n) const { return v[n / kWidth][n % kWidth]; }
  void set(int n, double x) { v[n / kWidth][n % kWidth] = x; }
  void fill(double x) { std::fill(std::begin(v), std::end(v), Splat(x)); }
};

// P of the crosswind factor s2 = 1 / P², for one node or a vector of them.
template <class T>
[[gnu::always_inline]] inline T CrosswindRoot(T ty) {
  return 1.0 + ty * (5.0 + ty * (12.8 + ty * (17.0 + ty * 45.1)));
}

// A direction's work at a block is left out when no speed could raise a node's best there;
// bounds take this much room for rounding.
constexpr double kBoundRoom = 1e-9;
constexpr double kAngleRoom = 1e-12;  // radians

// How a block lies as seen from one source: its corners, and the bearings of its nodes as
// an interval around that of its centre, unless the source lies on the block itself.
struct BlockView {
  double cx[4], cy[4];
  double centre = 0;
  double lo = 0, hi = 0;
  bool around = false;
  double scale = 0;  // of the corners' coordinates
};

// One thread's working rows, made before its first block.
struct ThreadWorkspace {
  explicit ThreadWorkspace(const PreparedScan& s)
      : dx(s.sources.size()),
        dy(s.sources.size()),
        sums(s.speeds.size()),
        views(s.sources.size()) {}
  std::vector<Lanes> dx, dy;  // node minus source, per source
  Lanes x, q, on, ex, ey, best;
  std::vector<Lanes> sums;       // per speed: the sum over sources at the current direction
  std::vector<BlockView> views;  // per source
  // The first wind of the scan giving each node its best, when asked for.
  int bestDirection[kBlockNodes];
  int bestSpeed[kBlockNodes];
};

// Along-wind distance x and the crosswind share q = y²/x² of every node for one source.
// Upwind nodes (x ≤ 0) get x = 1 and are switched off, so no lane divides by zero.
// Returns whether any node of the block lies downwind.
template <bool kPerNode>
[[gnu::always_inline]] inline bool Geometry(const Lanes& dx, const Lanes& dy, double ex1,
                                            double ey1, ThreadWorkspace& w) {
  constexpr Vector4 kZero = Splat(0);
  constexpr Vector4 kOne = Splat(1);
  Mask any{};
  for (int k = 0; k < kVectors; ++k) {
    Vector4 ex = Splat(ex1);
    Vector4 ey = Splat(ey1);
    if constexpr (kPerNode) {
      ex = w.ex.v[k];
      ey = w.ey.v[k];
    }
    const Vector4 x = dx.v[k] * ex + dy.v[k] * ey;
    const Vector4 y = dy.v[k] * ex - dx.v[k] * ey;
    const Mask down = x > kZero;
    const Vector4 xs = down ? x : kOne;
    w.x.v[k] = xs;
    w.q.v[k] = (y * y) / (xs * xs);
    w.on.v[k] = down ? kOne : kZero;
    any |= down;
  }
  return (any[0] | any[1] | any[2] | any[3]) != 0;
}

// Adds one source's concentration c at one speed to every node of the block.
[[gnu::always_inline]] inline void AddPlume(const ThreadWorkspace& w, const PlumeAtSpeed& t,
                                            double uf, const FarAxisFactor& far, Lanes& sum) {
  constexpr Vector4 kOne = Splat(1);
  constexpr Vector4 kEight = Splat(8);
  constexpr Vector4 kMiddle = Splat(1.13);
  for (int k = 0; k < kVectors; ++k) {
    const Vector4 xi = w.x.v[k] * t.inverseXmu;
    const Vector4 xi2 = xi * xi;
    const Vector4 nearNum = ((3.0 * xi - 8.0) * xi + 6.0) * xi2;
    const Vector4 midDen = 0.13 * xi2 + 1.0;
    const Vector4 farNum = far.a * xi + far.b;
    const Vector4 farDen = (far.c * xi + far.d) * xi + far.e;
    const Mask nearAxis = xi <= kOne;
    const Mask beyond = xi > kEight;
    const Vector4 num = nearAxis ? nearNum : (beyond ? farNum : kMiddle);
    const Vector4 den = nearAxis ? kOne : (beyond ? farDen : midDen);
    const Vector4 P = CrosswindRoot(uf * w.q.v[k]);
    sum.v[k] += w.on.v[k] * (t.Cmu * num) / (den * P * P);
  }
}

// The sum over sources for every speed at one wind direction, kept where it beats the best.
template <bool kPerNode, bool kTrack>
[[gnu::always_inline]] inline void ScanOneDirection(const PreparedScan& s, ThreadWorkspace& w,
                                                    double ex1, double ey1, int directionIndex) {
  const std::size_t speeds = s.speeds.size();
  for (Lanes& sum : w.sums) sum.fill(0);
  for (std::size_t k = 0; k < s.sources.size(); ++k) {
    if (!Geometry<kPerNode>(w.dx[k], w.dy[k], ex1, ey1, w)) continue;
    const PlumeAtSpeed* plumes = &s.plumes[k * speeds];
    for (std::size_t u = 0; u < speeds; ++u)
      AddPlume(w, plumes[u], s.speedFactor[u], s.far, w.sums[u]);
  }
  for (std::size_t u = 0; u < speeds; ++u) {
    const Lanes& sum = w.sums[u];
    if constexpr (kTrack) {
      for (int n = 0; n < kBlockNodes; ++n) {
        if (sum.get(n) > w.best.get(n)) {
          w.best.set(n, sum.get(n));
          w.bestDirection[n] = directionIndex;
          w.bestSpeed[n] = static_cast<int>(u);
        }
      }
    } else {
      for (int k = 0; k < kVectors; ++k)
        w.best.v[k] = sum.v[k] > w.best.v[k] ? sum.v[k] : w.best.v[k];
    }
  }
}

// Nodes of a block past the grid's edge repeat its last node, so they meet no new value.
struct BlockNodes {
  int i[kBlockNodes];
  int j[kBlockNodes];
};

BlockNodes NodesOf(const MapGrid& g, int bi, int bj) {
  BlockNodes b;
  for (int n = 0; n < kBlockNodes; ++n) {
    b.i[n] = std::min(bi * kBlockSide + n % kBlockSide, g.nx - 1);
    b.j[n] = std::min(bj * kBlockSide + n / kBlockSide, g.ny - 1);
  }
  return b;
}

// The lowest best of the block's nodes.
double LeastBest(const ThreadWorkspace& w) {
  Vector4 least = w.best.v[0];
  for (int k = 1; k < kVectors; ++k) least = w.best.v[k] < least ? w.best.v[k] : least;
  return std::min({least[0], least[1], least[2], least[3]});
}

// Sees the block of `nodes` from every source.
void ViewBlock(const PreparedScan& s, const BlockNodes& nodes, ThreadWorkspace& w) {
  const double x0 = s.grid.X(nodes.i[0]);
  const double x1 = s.grid.X(nodes.i[kBlockNodes - 1]);
  const double y0 = s.grid.Y(nodes.j[0]);
  const double y1 = s.grid.Y(nodes.j[kBlockNodes - 1]);
  for (std::size_t k = 0; k < s.sources.size(); ++k) {
    BlockView& v = w.views[k];
    const double X = s.sources[k].X;
    const double Y = s.sources[k].Y;
    const double xs[4] = {x0, x1, x1, x0};
    const double ys[4] = {y0, y0, y1, y1};
    v.scale = 0;
    for (int c = 0; c < 4; ++c) {
      v.cx[c] = xs[c] - X;
      v.cy[c] = ys[c] - Y;
      v.scale = std::max({v.scale, std::fabs(v.cx[c]), std::fabs(v.cy[c])});
    }
    v.around = X >= x0 && X <= x1 && Y >= y0 && Y <= y1;
    if (v.around) continue;
    v.centre = std::atan2((y0 + y1) / 2 - Y, (x0 + x1) / 2 - X);
    v.lo = 0;
    v.hi = 0;
    for (int c = 0; c < 4; ++c) {
      const double a =
          std::remainder(std::atan2(v.cy[c], v.cx[c]) - v.centre, 2 * std::numbers::pi);
      v.lo = std::min(v.lo, a);
      v.hi = std::max(v.hi, a);
    }
  }
}

// At least as much as source k adds to any node of the block at uniform direction d, at any
// speed: its highest axis term from the block's nearest along-wind distance on, times the
// crosswind factor at the least angle between the wind and a node, at the slowest spread.
double UpperBoundOfSource(const PreparedScan& s, const BlockView& v, std::size_t k, int d) {
  const double ex = s.ex[d];
  const double ey = s.ey[d];
  double xmin = v.cx[0] * ex + v.cy[0] * ey;
  double xmax = xmin;
  for (int c = 1; c < 4; ++c) {
    const double x = v.cx[c] * ex + v.cy[c] * ey;
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
  }
  // Every node well upwind adds exactly 0.
  if (xmax < -kBoundRoom * v.scale) return 0;
  double s2 = 1;
  if (!v.around) {
    const double a = std::remainder(s.bearings[d] - v.centre, 2 * std::numbers::pi);
    const double off = a < v.lo ? v.lo - a : a > v.hi ? a - v.hi : 0.0;
    const double angle = std::clamp(off - kAngleRoom, 0.0, std::numbers::pi / 2 - 1e-6);
    const double t = std::tan(angle);
    const double P = CrosswindRoot(0.5 * t * t);
    s2 = 1 / (P * P);
  }
  const double nearest = std::max(xmin, 0.0) * (1 - kBoundRoom);
  return s.envelope[k * kBuckets + BucketOf(nearest)] * s2;
}

// The best over every wind of the scan at each node of one block; false when cancelled.
template <bool kTrack>
[[gnu::always_inline]] inline bool ScanBlock(const PreparedScan& s, ThreadWorkspace& w, int bi,
                                             int bj, const std::atomic<bool>& stop) {
  const BlockNodes nodes = NodesOf(s.grid, bi, bj);
  for (std::size_t k = 0; k < s.sources.size(); ++k) {
    for (int n = 0; n < kBlockNodes; ++n) {
      w.dx[k].set(n, s.grid.X(nodes.i[n]) - s.sources[k].X);
      w.dy[k].set(n, s.grid.Y(nodes.j[n]) - s.sources[k].Y);
    }
  }
  w.best.fill(0);
  if constexpr (kTrack) {
    std::fill(std::begin(w.bestDirection), std::end(w.bestDirection), 0);
    std::fill(std::begin(w.bestSpeed), std::end(w.bestSpeed), 0);
  }
  const int uniform = static_cast<int>(s.ex.size());
  auto towards = [&] {
    for (std::size_t k = 0; k < s.sources.size(); ++k) {
      if (stop.load(std::memory_order_relaxed)) return false;
      // At the source itself any direction does; the wind from the north is taken.
      for (int n = 0; n < kBlockNodes; ++n) {
        const double dx = w.dx[k].get(n);
        const double dy = w.dy[k].get(n);
        const double R = std::sqrt(dx * dx + dy * dy);
        w.ex.set(n, R == 0 ? 0.0 : dx / R);
        w.ey.set(n, R == 0 ? -1.0 : dy / R);
      }
      ScanOneDirection<true, kTrack>(s, w, 0, 0, uniform + static_cast<int>(k));
    }
    return true;
  };
  // The maximum is the same in any order; the straight winds first raise the nodes' best
  // early, so that more of the others can be left out.
  const bool skipping = !kTrack && s.skipping;
  if (skipping) {
    if (s.towardsNodes && !towards()) return false;
    ViewBlock(s, nodes, w);
  }
  double floor = skipping ? LeastBest(w) : 0;
  for (int d = 0; d < uniform; ++d) {
    if (stop.load(std::memory_order_relaxed)) return false;
    if (skipping && floor > 0) {
      double most = 0;
      for (std::size_t k = 0; k < s.sources.size(); ++k)
        most += UpperBoundOfSource(s, w.views[k], k, d);
      if (most * (1 + kBoundRoom) <= floor) continue;
    }
    ScanOneDirection<false, kTrack>(s, w, s.ex[d], s.ey[d], d);
    if (skipping) floor = LeastBest(w);
  }
  if (!skipping && s.towardsNodes && !towards()) return false;
  return true;
}

// The one place where the vector width is chosen: AVX2 where the processor has it. The
// choice is made by hand rather than by the loader, which Windows executables lack.
bool RunPlainBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj,
                   const std::atomic<bool>& stop) {
  return ScanBlock<false>(s, w, bi, bj, stop);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] bool RunWideBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj,
                                          const std::atomic<bool>& stop) {
  return ScanBlock<false>(s, w, bi, bj, stop);
}

bool RunBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj,
              const std::atomic<bool>& stop) {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide ? RunWideBlock(s, w, bi, bj, stop) : RunPlainBlock(s, w, bi, bj, stop);
}
#else
bool RunBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj,
              const std::atomic<bool>& stop) {
  return RunPlainBlock(s, w, bi, bj, stop);
}
#endif

bool RunTrackedBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj,
                     const std::atomic<bool>& stop) {
  return ScanBlock<true>(s, w, bi, bj, stop);
}

void StoreBlock(const PreparedScan& s, const ThreadWorkspace& w, int bi, int bj,
                std::vector<double>& c) {
  for (int n = 0; n < kBlockNodes; ++n) {
    const int i = bi * kBlockSide + n % kBlockSide;
    const int j = bj * kBlockSide + n / kBlockSide;
    if (i < s.grid.nx && j < s.grid.ny)
      c[static_cast<std::size_t>(j) * s.grid.nx + i] = w.best.get(n);
  }
}

// Finds the wind that gives the maximum its value, going over its block once more the same way.
void LocateMaximum(const PreparedScan& s, ConcentrationField& field) {
  const auto at = std::max_element(field.c.begin(), field.c.end());
  field.maxNode = static_cast<std::size_t>(at - field.c.begin());
  field.max = *at;
  const int i = static_cast<int>(field.maxNode % s.grid.nx);
  const int j = static_cast<int>(field.maxNode / s.grid.nx);
  ThreadWorkspace w(s);
  const std::atomic<bool> never{false};
  ClearFaultFlags();
  RunTrackedBlock(s, w, i / kBlockSide, j / kBlockSide, never);
  RaiseFaultFlags();
  const int n = (j % kBlockSide) * kBlockSide + i % kBlockSide;
  const int d = w.bestDirection[n];
  if (d < static_cast<int>(s.angles.size())) {
    field.maxDirection = s.angles[d];
  } else {
    const std::size_t k = static_cast<std::size_t>(d) - s.angles.size();
    const double dx = s.grid.X(i) - s.sources[k].X;
    const double dy = s.grid.Y(j) - s.sources[k].Y;
    field.maxDirection = (dx == 0 && dy == 0) ? 0 : DirectionFrom(dx, dy);
  }
  field.maxSpeed = s.speeds[w.bestSpeed[n]];
}

}  // namespace

ConcentrationField ComputeConcentrationMap(const std::vector<MapSource>& sources,
                                           const MapWeather& weather, const MapWind& wind,
                                           const MapGrid& grid, unsigned threads,
                                           MapProgress* progress, MapScan scan) {
  const PreparedScan s = PrepareScan(sources, weather, wind, grid, scan);
  ConcentrationField field;
  field.grid = grid;
  field.c.assign(grid.Nodes(), 0.0);
  if (grid.Nodes() == 0) return field;

  const std::size_t blocks = static_cast<std::size_t>(s.blocksX) * s.blocksY;
  MapProgress own;
  MapProgress& p = progress ? *progress : own;
  p.total = blocks;
  p.done = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;

  auto work = [&] {
    try {
      ThreadWorkspace w(s);
      ClearFaultFlags();
      for (;;) {
        if (p.cancel.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
          return;
        const std::size_t b = next.fetch_add(1);
        if (b >= blocks) return;
        const int bi = static_cast<int>(b % s.blocksX);
        const int bj = static_cast<int>(b / s.blocksX);
        if (!RunBlock(s, w, bi, bj, p.cancel)) return;
        RaiseFaultFlags();
        StoreBlock(s, w, bi, bj, field.c);
        p.done.fetch_add(1);
      }
    } catch (...) {
      const std::lock_guard lock(failureLock);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };

  const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(blocks)));
  std::vector<std::thread> helpers;
  helpers.reserve(n - 1);
  try {
    for (unsigned t = 1; t < n; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for only take longer.
  }
  work();
  for (std::thread& t : helpers) t.join();

  if (failure) std::rethrow_exception(failure);
  if (p.cancel.load()) {
    field.cancelled = true;
    return field;
  }
  LocateMaximum(s, field);
  return field;
}

std::optional<double> FieldAt(const ConcentrationField& field, double x, double y) {
  const MapGrid& g = field.grid;
  if (g.nx < 1 || g.ny < 1 || field.c.size() != g.Nodes()) return std::nullopt;
  const double u = x / g.step - g.i0;
  const double v = y / g.step - g.j0;
  if (!(u >= 0 && v >= 0 && u <= g.nx - 1 && v <= g.ny - 1)) return std::nullopt;
  const int i = std::min(static_cast<int>(u), std::max(g.nx - 2, 0));
  const int j = std::min(static_cast<int>(v), std::max(g.ny - 2, 0));
  const double a = std::min(u - i, 1.0);
  const double b = std::min(v - j, 1.0);
  auto c = [&](int di, int dj) {
    const int ii = std::min(i + di, g.nx - 1);
    const int jj = std::min(j + dj, g.ny - 1);
    return field.c[static_cast<std::size_t>(jj) * g.nx + ii];
  };
  return (1 - b) * ((1 - a) * c(0, 0) + a * c(1, 0)) + b * ((1 - a) * c(0, 1) + a * c(1, 1));
}

}  // namespace mirtal
