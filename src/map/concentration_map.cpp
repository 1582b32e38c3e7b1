// The computed map's fields: the highest ground-level concentration of every pollutant (and
// share of the ПДК of every summation group) at every node of the grid over the winds of
// the scan, summed over the sources, by the single-source method (OND-86) of each source.
// Notation, as in the method:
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
//   G        s1·s2 summed over the equal cells of an emitter (one for a point source)
//   c        a field's value at a node and wind: the sum over emitters of the field's
//            coefficient r·Cm (for a group, the members' r·Cm / ПДК) times G; the field holds
//            at each node the highest c over the winds (θ, u)
//
// This file holds the loops over the nodes, compiled with their own flags (see
// CMakeLists.txt); the plumes at each speed, the emitters and the directions are prepared
// once before them (prepared_scan.cpp).
#include "map/concentration_map.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>

#include "core/error.h"
#include "core/fault.h"
#include "core/numbers.h"
#include "map/prepared_scan.h"

namespace mirtal {
namespace {

// The inner loops work a vector of nodes at a time (2 with SSE2, 4 with AVX2, 8 with
// AVX-512); map_kernel.inc holds them, compiled once for each width below.
// One value for each node of a block, read a vector at a time.
struct alignas(64) Lanes {
  double d[kBlockNodes];
  double get(int n) const { return d[n]; }
  void set(int n, double x) { d[n] = x; }
  void fill(double x) { std::fill(std::begin(d), std::end(d), x); }
};

// One vector of the widest kind in a container, whose allocator honours its alignment.
struct alignas(64) Slot {
  double d[8];
};

// P of the crosswind factor s2 = 1 / P², for one node or a vector of them.
template <class T>
[[gnu::always_inline]] inline T CrosswindRoot(T ty) {
  return 1.0 + ty * (5.0 + ty * (12.8 + ty * (17.0 + ty * 45.1)));
}

// A wind is left out at a block when it provably raises no node's figure there; the bounds
// take this much room for rounding.
constexpr double kBoundRoom = 1e-9;
constexpr double kAngleRoom = 1e-12;  // radians
constexpr double kSteepest = std::numbers::pi / 2 - 1e-6;
// Beyond its window of directions each merged source is counted at most this share of
// each field's lowest figure on the block, shared among the sources.
constexpr double kTailShare = 0.5;

double Wrapped(double a) {  // into (−π, π]
  if (a > std::numbers::pi) a -= 2 * std::numbers::pi;
  if (a <= -std::numbers::pi) a += 2 * std::numbers::pi;
  return a;
}

// At most tan² of an angle in [0, π/2): the first terms of its series, all positive.
double TanSquaredBelow(double angle) {
  const double x = std::min(angle, kSteepest);
  const double x2 = x * x;
  const double t = x * (1 + x2 * (1.0 / 3 + x2 * (2.0 / 15)));
  return t * t * (1 - kBoundRoom);
}

double CrosswindBound(double speedFactor, double t2) {
  const double P = CrosswindRoot(speedFactor * t2);
  return 1 / (P * P);
}

// How the block lies as seen from a merged source or a straight wind's place: the vectors
// from the source's corners to the block's, and the bearings of everything between as an
// interval around `mid`, unless the source reaches into the block.
struct BlockView {
  int n = 0;
  double vx[16], vy[16];
  double scale = 0;  // of the vectors' coordinates
  bool around = false;
  double mid = 0, half = 0;  // radians, the half-width with room
  double nearest = 0;        // at least the distance from the source to any node
};

void ViewFrom(const double* cx, const double* cy, std::size_t corners, double x0, double x1,
              double y0, double y1, BlockView& v) {
  const double bx[4] = {x0, x1, x1, x0};
  const double by[4] = {y0, y0, y1, y1};
  v.n = 0;
  v.scale = 0;
  double mx = 0, my = 0;
  double sx0 = cx[0], sx1 = cx[0], sy0 = cy[0], sy1 = cy[0];
  bool zero = false;
  for (std::size_t c = 0; c < corners; ++c) {
    sx0 = std::min(sx0, cx[c]);
    sx1 = std::max(sx1, cx[c]);
    sy0 = std::min(sy0, cy[c]);
    sy1 = std::max(sy1, cy[c]);
    for (int b = 0; b < 4; ++b) {
      const double x = bx[b] - cx[c];
      const double y = by[b] - cy[c];
      v.vx[v.n] = x;
      v.vy[v.n] = y;
      ++v.n;
      v.scale = std::max({v.scale, std::fabs(x), std::fabs(y)});
      mx += x;
      my += y;
      zero = zero || (x == 0 && y == 0);
    }
  }
  const double gx = std::max({0.0, sx0 - x1, x0 - sx1});
  const double gy = std::max({0.0, sy0 - y1, y0 - sy1});
  v.nearest = std::sqrt(gx * gx + gy * gy);
  v.around = zero || (mx == 0 && my == 0);
  if (v.around) return;
  double lo = 0, hi = 0;
  for (int i = 0; i < v.n; ++i) {
    const double a = std::atan2(mx * v.vy[i] - my * v.vx[i], mx * v.vx[i] + my * v.vy[i]);
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  if (hi - lo > std::numbers::pi - 1e-6) {
    v.around = true;
    return;
  }
  v.mid = Wrapped(std::atan2(my, mx) + (lo + hi) / 2);
  v.half = (hi - lo) / 2 + kAngleRoom;
}

// Where the cells of a merged source lie from the block's nodes along one wind: the least
// along-wind distance and the least angle to the wind, and whether every node lies upwind.
struct WindView {
  bool upwind = false;
  double nearest = 0;  // m, at least 0
  double t2 = 0;       // at most tan² of the least angle
};

WindView AlongUniform(const BlockView& v, double ex, double ey, double bearing) {
  WindView w;
  double lo = v.vx[0] * ex + v.vy[0] * ey;
  double hi = lo;
  for (int i = 1; i < v.n; ++i) {
    const double x = v.vx[i] * ex + v.vy[i] * ey;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  w.upwind = hi < -kBoundRoom * v.scale;
  w.nearest = std::max(lo, 0.0) * (1 - kBoundRoom);
  if (!v.around) {
    const double off = std::fabs(Wrapped(bearing - v.mid)) - v.half;
    if (off > 0) w.t2 = TanSquaredBelow(off);
  }
  return w;
}

// The same for the straight winds from a place, whose view of the block is `p`: each
// node's wind there runs from the place to it.
WindView AlongStraight(const BlockView& v, const BlockView& p) {
  WindView w;
  if (v.around || p.around) return w;
  const double apart = std::fabs(Wrapped(p.mid - v.mid));
  const double off = apart - p.half - v.half;
  if (off > 0) w.t2 = TanSquaredBelow(off);
  const double widest = apart + p.half + v.half;
  if (widest < std::numbers::pi / 2)
    w.nearest = v.nearest * std::max(0.0, 1 - widest * widest / 2) * (1 - kBoundRoom);
  return w;
}

// The candidates of a block: the uniform directions, then the straight winds of each place.
struct Candidate {
  int wind = 0;
  double score = 0;
};

// One thread's working rows, made before its first block.
struct ThreadWorkspace {
  explicit ThreadWorkspace(const PreparedScan& s)
      : best(s.channels.size()),
        bestWind(s.channels.size()),
        floor(s.channels.size()),
        scale(s.channels.size()),
        active(s.emitters.size()),
        mask(s.emitters.size()),
        masks(s.emitters.size()),
        G(s.emitters.size() * s.speeds.size()),
        working(s.emitters.size()),
        slotOf(s.emitters.size()),
        inverseXmu(s.emitters.size() * s.speeds.size()),
        spread(s.speeds.size()),
        windIndex(s.speeds.size()),
        firstTerm(s.channels.size() + 1),
        termSlot(s.coefficients.size()),
        termCoefficients(s.coefficients.size()),
        views(s.bounds.size()),
        placeViews(s.placeX.size()),
        upwind(s.bounds.size()),
        evaluated(s.Winds()),
        bound(s.Winds() * s.channels.size()),
        theta(s.bounds.size()),
        tail(s.bounds.size() * s.channels.size()),
        speedBound(s.speeds.size() * s.channels.size()),
        beta(s.speeds.size()),
        level(s.areas.size() * kBlockNodes) {
    alive.reserve(s.speeds.size());
    candidates.reserve(s.Winds());
  }
  Lanes X, Y;  // the nodes
  std::size_t node[kBlockNodes];
  bool real[kBlockNodes];
  std::vector<Lanes> best, bestWind;  // per channel: the figure and the first wind giving it
  std::vector<double> floor;          // per channel: the block's lowest figure
  std::vector<double> scale;          // per channel: the most any straight wind promises
  std::vector<char> active;           // per emitter: some node of the block takes it
  std::vector<int> mask;              // and which of `masks` picks those nodes, or −1: all
  std::vector<Lanes> masks;
  std::vector<Slot> G;  // per emitter worked and speed worked, for one vector of nodes
  // The current wind's emitters, their 1 / Xmu and the speed factors at the speeds worked,
  // and each channel's terms (from firstTerm[c]): where their G lies and their coefficients.
  std::vector<std::size_t> working, slotOf;
  std::vector<double> inverseXmu, spread, windIndex;
  std::vector<std::size_t> firstTerm, termSlot;
  std::vector<double> termCoefficients;
  std::vector<int> alive;  // the speeds worked at the current wind
  std::vector<BlockView> views, placeViews;
  std::vector<char> upwind;  // per merged source, at the current wind
  std::vector<char> evaluated;
  std::vector<double> bound;  // per wind and channel, over every speed
  std::vector<double> theta;  // per merged source: its window's half-width beyond its view
  std::vector<double> tail;   // per merged source and channel: its most beyond the window
  std::vector<double> speedBound, beta;
  std::vector<int> level;  // per area and node
  std::vector<Candidate> candidates;
  void (*evaluate)(const PreparedScan&, ThreadWorkspace&, int) = nullptr;
};

// Nodes of a block past the grid's edge repeat its last node, so they meet no new value.
void PlaceBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj) {
  const MapGrid& g = s.grid;
  for (int n = 0; n < kBlockNodes; ++n) {
    const int i0 = bi * kBlockSide + n % kBlockSide;
    const int j0 = bj * kBlockSide + n / kBlockSide;
    const int i = std::min(i0, g.nx - 1);
    const int j = std::min(j0, g.ny - 1);
    w.X.set(n, g.X(i));
    w.Y.set(n, g.Y(j));
    w.node[n] = static_cast<std::size_t>(j) * g.nx + i;
    w.real[n] = i0 == i && j0 == j;
  }
  // Each node takes, of every area source, the level its distance from the rectangle asks
  // for; an emitter works at the block when some node takes its level.
  std::fill(w.active.begin(), w.active.end(), 1);
  std::fill(w.mask.begin(), w.mask.end(), -1);
  int masks = 0;
  for (std::size_t a = 0; a < s.areas.size(); ++a) {
    const ScanArea& area = s.areas[a];
    const std::size_t levels = area.from2.size();
    int* level = &w.level[a * kBlockNodes];
    bool mixed = false;
    for (int n = 0; n < kBlockNodes; ++n) {
      const double dx = w.X.get(n) - area.X;
      const double dy = w.Y.get(n) - area.Y;
      const double along = std::max(std::fabs(dx * area.axes.ax + dy * area.axes.ay) - area.halfLength, 0.0);
      const double across = std::max(std::fabs(dx * area.axes.bx + dy * area.axes.by) - area.halfWidth, 0.0);
      const double d2 = along * along + across * across;
      int j = 0;
      while (j + 1 < static_cast<int>(levels) && d2 >= area.from2[j + 1]) ++j;
      level[n] = j;
      mixed = mixed || j != level[0];
    }
    for (std::size_t j = 0; j < levels; ++j) {
      const std::size_t e = area.firstEmitter + j;
      w.active[e] = 0;
      if (!mixed) {
        w.active[e] = static_cast<int>(j) == level[0];
        continue;
      }
      Lanes& m = w.masks[masks];
      bool any = false;
      for (int n = 0; n < kBlockNodes; ++n) {
        const bool here = level[n] == static_cast<int>(j);
        m.set(n, here ? 1.0 : 0.0);
        any = any || here;
      }
      if (!any) continue;
      w.active[e] = 1;
      w.mask[e] = masks++;
    }
  }
}

void UpdateFloors(const PreparedScan& s, ThreadWorkspace& w) {
  for (std::size_t c = 0; c < s.channels.size(); ++c)
    w.floor[c] = *std::min_element(std::begin(w.best[c].d), std::end(w.best[c].d));
}

// The geometry of one wind of the block from every merged source.
template <class F>
void ForEachSource(const PreparedScan& s, ThreadWorkspace& w, int wind, F&& f) {
  const int uniform = static_cast<int>(s.ex.size());
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const WindView v = wind < uniform ? AlongUniform(w.views[b], s.ex[wind], s.ey[wind], s.bearings[wind])
                                      : AlongStraight(w.views[b], w.placeViews[wind - uniform]);
    f(b, v);
  }
}

// The most each channel can take at one wind over every speed, into w.bound; sources
// outside their windows count their tails. Marks in w.upwind the sources wholly upwind.
void BoundOverSpeeds(const PreparedScan& s, ThreadWorkspace& w, int wind, bool windows) {
  const std::size_t channels = s.channels.size();
  double* bound = &w.bound[static_cast<std::size_t>(wind) * channels];
  std::fill(bound, bound + channels, 0.0);
  const int uniform = static_cast<int>(s.ex.size());
  ForEachSource(s, w, wind, [&](std::size_t b, const WindView& v) {
    const ScanBound& source = s.bounds[b];
    if (v.upwind) return;
    if (windows && wind < uniform && !w.views[b].around &&
        std::fabs(Wrapped(s.bearings[wind] - w.views[b].mid)) - w.views[b].half >= w.theta[b]) {
      for (const std::size_t c : source.fields) bound[c] += w.tail[b * channels + c];
      return;
    }
    const double axis = s.envelope[b * kBuckets + BucketOf(v.nearest)];
    const double beta = axis * CrosswindBound(s.slowestSpread, v.t2);
    for (const std::size_t c : source.fields) bound[c] += source.weight[c] * beta;
  });
}

bool Beats(const ThreadWorkspace& w, const double* bound, std::size_t channels) {
  for (std::size_t c = 0; c < channels; ++c)
    if (bound[c] > 0 && !(bound[c] * (1 + kBoundRoom) <= w.floor[c] && w.floor[c] > 0)) return true;
  return false;
}

// The speeds at which one wind may raise some channel's figure, into w.alive; marks the
// sources wholly upwind.
void AliveSpeeds(const PreparedScan& s, ThreadWorkspace& w, int wind) {
  const std::size_t speeds = s.speeds.size();
  const std::size_t channels = s.channels.size();
  const FarAxisFactor far = s.far;
  double* bound = w.speedBound.data();  // channel-major
  std::fill(w.speedBound.begin(), w.speedBound.end(), 0.0);
  double* beta = w.beta.data();
  const double* spread = s.speedFactor.data();
  ForEachSource(s, w, wind, [&](std::size_t b, const WindView& v) {
    w.upwind[b] = v.upwind;
    if (v.upwind) return;
    const ScanBound& source = s.bounds[b];
    const double* inverse = &s.inverseXmu[source.shape * speeds];
    // s1 from the nearest along-wind distance on (its highest there or at Xmu) times s2 at
    // the least angle, at each speed.
    for (std::size_t u = 0; u < speeds; ++u) {
      const double xi = std::max(v.nearest * inverse[u], 1.0);
      const double num = xi > 8 ? far.a * xi + far.b : 1.13;
      const double den = xi > 8 ? (far.c * xi + far.d) * xi + far.e : 0.13 * xi * xi + 1;
      const double P = CrosswindRoot(spread[u] * v.t2);
      beta[u] = num / (den * P * P);
    }
    for (const std::size_t c : source.fields) {
      const double* per = &source.perSpeed[c * speeds];
      double* to = &bound[c * speeds];
      for (std::size_t u = 0; u < speeds; ++u) to[u] += per[u] * beta[u];
    }
  });
  w.alive.clear();
  for (std::size_t u = 0; u < speeds; ++u) {
    for (std::size_t c = 0; c < channels; ++c) {
      const double most = bound[c * speeds + u];
      if (most > 0 && !(most * (1 + kBoundRoom) <= w.floor[c] && w.floor[c] > 0)) {
        w.alive.push_back(static_cast<int>(u));
        break;
      }
    }
  }
}

void AllSpeeds(const PreparedScan& s, ThreadWorkspace& w) {
  w.alive.clear();
  for (std::size_t u = 0; u < s.speeds.size(); ++u) w.alive.push_back(static_cast<int>(u));
}

// The one place where the vector width is chosen, once, by what the processor has. The
// choice is made by hand rather than by the loader, which Windows executables lack; each
// width's loops are compiled for it whole, as code inlined from elsewhere would not be.
namespace narrow {
constexpr int kWidth = 2;
#include "map/map_kernel.inc"
}  // namespace narrow

#if defined(__x86_64__)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {
constexpr int kWidth = 4;
#include "map/map_kernel.inc"
}  // namespace wide
#pragma GCC pop_options
#endif

// The widest is left to Linux, where the compiler keeps its stack aligned for it.
#if defined(__x86_64__) && !defined(_WIN32)
#define MIRTAL_MAP_AVX512 1
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl")
namespace widest {
constexpr int kWidth = 8;
#include "map/map_kernel.inc"
}  // namespace widest
#pragma GCC pop_options
#endif

using Evaluator = void (*)(const PreparedScan&, ThreadWorkspace&, int);

// The widest the processor has, or `width` when it has that.
Evaluator EvaluatorFor(int width) {
#if defined(MIRTAL_MAP_AVX512)
  static const bool widest = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  if (widest && (width == 0 || width == 8)) return widest::Evaluate;
#endif
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide && (width == 0 || width == 8 || width == 4)) return wide::Evaluate;
#endif
  return narrow::Evaluate;
}

void EvaluateWind(const PreparedScan& s, ThreadWorkspace& w, int wind) {
  w.evaluate(s, w, wind);
  w.evaluated[wind] = 1;
}

// The angles, degrees, at which a source's most beyond its window is weighed.
constexpr double kLadder[] = {0, 1, 2, 3, 4, 6, 8, 11, 15, 20, 27, 35, 45, 60, 75, 85, 89.5};
constexpr int kRungs = sizeof kLadder / sizeof kLadder[0];

struct Ladder {
  double angle[kRungs];
  double t2[kRungs];   // at most tan² of each rung
  double cos[kRungs];  // at most the cosine of the next rung up, 0 past the last
};

const Ladder& TheLadder() {
  static const Ladder ladder = [] {
    Ladder l;
    for (int i = 0; i < kRungs; ++i) {
      const double r = kLadder[i] * (std::numbers::pi / 180);
      l.angle[i] = r;
      l.t2[i] = std::tan(r) * std::tan(r) * (1 - kBoundRoom);
      l.cos[i] = i + 1 < kRungs ? std::cos(kLadder[i + 1] * (std::numbers::pi / 180)) * (1 - kBoundRoom) : 0;
    }
    return l;
  }();
  return ladder;
}

// Each merged source's window of uniform directions, beyond which it adds at most a share
// of each field's floor, and what it adds there at most. A node lies from a cell at least
// as far as the block from the source, so at an angle γ to the wind its along-wind distance
// is at least that times cos γ: between two rungs, the axis's highest from the farther
// rung's cosine on, times s2 at the nearer rung.
void Windows(const PreparedScan& s, ThreadWorkspace& w) {
  const std::size_t channels = s.channels.size();
  const double share = kTailShare / static_cast<double>(s.bounds.size());
  const Ladder& ladder = TheLadder();
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const ScanBound& source = s.bounds[b];
    const BlockView& v = w.views[b];
    double* tail = &w.tail[b * channels];
    w.theta[b] = 2 * std::numbers::pi;
    std::fill(tail, tail + channels, 0.0);
    if (v.around) continue;
    double beyond[kRungs];
    double most = 0;
    for (int i = kRungs - 1; i >= 0; --i) {
      const double axis = s.envelope[b * kBuckets + BucketOf(v.nearest * ladder.cos[i])];
      most = std::max(most, axis * CrosswindBound(s.slowestSpread, ladder.t2[i]));
      beyond[i] = most;
    }
    for (int i = 0; i < kRungs; ++i) {
      bool small = true;
      for (const std::size_t c : source.fields)
        small = small && w.floor[c] > 0 && source.weight[c] * beyond[i] <= share * w.floor[c];
      if (!small) continue;
      w.theta[b] = ladder.angle[i];
      for (const std::size_t c : source.fields) tail[c] = source.weight[c] * beyond[i];
      break;
    }
  }
}

// The uniform directions inside some source's window.
void MarkWindows(const PreparedScan& s, ThreadWorkspace& w, std::vector<char>& inside) {
  const int uniform = static_cast<int>(s.ex.size());
  std::fill(inside.begin(), inside.end(), 0);
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const BlockView& v = w.views[b];
    const double reach = v.half + w.theta[b];
    if (v.around || reach >= std::numbers::pi) {
      std::fill(inside.begin(), inside.end(), 1);
      return;
    }
    // Direction d blows along the bearing 270° − d: one degree more on each side for rounding.
    const double centre = 270 - v.mid * (180 / std::numbers::pi);
    const double width = reach * (180 / std::numbers::pi) + 1;
    const int first = static_cast<int>(std::floor(centre - width));
    const int last = static_cast<int>(std::ceil(centre + width));
    for (int d = first; d <= last; ++d) inside[((d % uniform) + uniform) % uniform] = 1;
  }
}

// The best over every wind of the scan at each node of one block; false when cancelled.
bool ScanBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj,
               const std::atomic<bool>& stop, std::vector<char>& inside) {
  PlaceBlock(s, w, bi, bj);
  for (std::size_t c = 0; c < s.channels.size(); ++c) {
    w.best[c].fill(0);
    w.bestWind[c].fill(0);
  }
  std::fill(w.floor.begin(), w.floor.end(), 0.0);
  std::fill(w.upwind.begin(), w.upwind.end(), 0);
  std::fill(w.evaluated.begin(), w.evaluated.end(), 0);
  const int winds = static_cast<int>(s.Winds());
  const int uniform = static_cast<int>(s.ex.size());
  if (!s.skipping) {
    AllSpeeds(s, w);
    for (int wind = 0; wind < winds; ++wind) {
      if (stop.load(std::memory_order_relaxed)) return false;
      EvaluateWind(s, w, wind);
    }
    return true;
  }

  const double x0 = w.X.get(0), x1 = w.X.get(kBlockNodes - 1);
  const double y0 = w.Y.get(0), y1 = w.Y.get(kBlockNodes - 1);
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const ScanBound& source = s.bounds[b];
    if (source.sameView < b) w.views[b] = w.views[source.sameView];
    else ViewFrom(source.cornerX.data(), source.cornerY.data(), source.cornerX.size(), x0, x1, y0, y1, w.views[b]);
  }
  for (std::size_t p = 0; p < s.placeX.size(); ++p) {
    if (s.placeBound[p] < s.bounds.size()) w.placeViews[p] = w.views[s.placeBound[p]];
    else ViewFrom(&s.placeX[p], &s.placeY[p], 1, x0, x1, y0, y1, w.placeViews[p]);
  }
  const std::size_t channels = s.channels.size();

  // The straight winds first, which raise the nodes' figures most: the most promising one
  // for all fields alike, then for each field still at 0 somewhere the one promising it most.
  for (int wind = uniform; wind < winds; ++wind) BoundOverSpeeds(s, w, wind, false);
  std::vector<double>& scale = w.scale;
  std::fill(scale.begin(), scale.end(), 0.0);
  for (int wind = uniform; wind < winds; ++wind)
    for (std::size_t c = 0; c < channels; ++c)
      scale[c] = std::max(scale[c], w.bound[wind * channels + c]);
  bool first = true;
  for (;;) {
    if (stop.load(std::memory_order_relaxed)) return false;
    int pick = -1;
    double most = 0;
    for (int wind = uniform; wind < winds; ++wind) {
      if (w.evaluated[wind]) continue;
      double score = 0;
      for (std::size_t c = 0; c < channels; ++c)
        if ((first || w.floor[c] <= 0) && scale[c] > 0) score += w.bound[wind * channels + c] / scale[c];
      if (score > most) {
        most = score;
        pick = wind;
      }
    }
    if (pick < 0) break;
    AliveSpeeds(s, w, pick);
    EvaluateWind(s, w, pick);
    UpdateFloors(s, w);
    first = false;
  }

  // Then every other wind that could raise a figure, the most promising first.
  Windows(s, w);
  MarkWindows(s, w, inside);
  w.candidates.clear();
  for (int wind = 0; wind < winds; ++wind) {
    if (w.evaluated[wind] || (wind < uniform && !inside[wind])) continue;
    BoundOverSpeeds(s, w, wind, true);
    const double* bound = &w.bound[static_cast<std::size_t>(wind) * channels];
    if (!Beats(w, bound, channels)) continue;
    double score = 0;
    for (std::size_t c = 0; c < channels; ++c)
      score = std::max(score, w.floor[c] > 0 ? bound[c] / w.floor[c] : HUGE_VAL);
    w.candidates.push_back({wind, score});
  }
  std::sort(w.candidates.begin(), w.candidates.end(),
            [](const Candidate& a, const Candidate& b) {
              return a.score > b.score || (a.score == b.score && a.wind < b.wind);
            });
  for (const Candidate& candidate : w.candidates) {
    if (stop.load(std::memory_order_relaxed)) return false;
    if (!Beats(w, &w.bound[static_cast<std::size_t>(candidate.wind) * channels], channels))
      continue;
    AliveSpeeds(s, w, candidate.wind);
    if (w.alive.empty()) continue;
    EvaluateWind(s, w, candidate.wind);
    UpdateFloors(s, w);
  }
  return true;
}

// A block's highest node of one channel: the first in the grid's order, with its wind.
struct BlockMaximum {
  double value = -1;
  std::size_t node = 0;
  double wind = 0;
};

void StoreBlock(const PreparedScan& s, const ThreadWorkspace& w, double* const* fields,
                BlockMaximum* maxima) {
  for (std::size_t c = 0; c < s.channels.size(); ++c) {
    BlockMaximum m;
    for (int n = 0; n < kBlockNodes; ++n) {
      if (!w.real[n]) continue;
      const double v = w.best[c].get(n);
      fields[c][w.node[n]] = v;
      if (v > m.value || (v == m.value && w.node[n] < m.node)) m = {v, w.node[n], w.bestWind[c].get(n)};
    }
    maxima[c] = m;
  }
}

FieldMaximum MaximumOf(const PreparedScan& s, const BlockMaximum& m) {
  FieldMaximum f;
  f.value = m.value;
  f.node = m.node;
  const MapGrid& g = s.grid;
  const int i = static_cast<int>(m.node % g.nx);
  const int j = static_cast<int>(m.node / g.nx);
  f.x = g.X(i);
  f.y = g.Y(j);
  const std::size_t speeds = s.speeds.size();
  const auto index = static_cast<std::size_t>(m.wind);
  const std::size_t wind = index / speeds;
  f.speed = s.speeds[index % speeds];
  if (wind < s.angles.size()) {
    f.direction = s.angles[wind];
  } else {
    const std::size_t p = wind - s.angles.size();
    const double dx = f.x - s.placeX[p];
    const double dy = f.y - s.placeY[p];
    f.direction = (dx == 0 && dy == 0) ? 0 : DirectionFrom(dx, dy);
  }
  return f;
}

std::string Number(double v) { return NumberText(v, DecimalSeparator()); }

std::string SourceName(std::size_t k, const SiteSource& s) {
  std::string name = "Источник " + std::to_string(k + 1);
  if (!s.name.empty()) name += " («" + s.name + "»)";
  return name + ": ";
}

std::string PollutantName(int p) { return "вещества " + std::to_string(p); }

std::optional<std::string> SourceProblem(std::size_t k, const SiteSource& s, const MapWeather& w) {
  const std::string at = SourceName(k, s);
  if (!std::isfinite(s.X) || !std::isfinite(s.Y)) return at + "X и Y должны быть числами.";
  if (!(s.H > 0)) return at + "высота H должна быть больше 0.";
  if (s.kind == SourceKind::kArea) {
    if (!(s.length > 0)) return at + "длина должна быть больше 0.";
    if (!(s.width > 0)) return at + "ширина должна быть больше 0.";
    if (!std::isfinite(s.rotation)) return at + "поворот должен быть числом.";
  } else {
    if (!(s.D > 0)) return at + "диаметр D должен быть больше 0.";
    if (!(s.w0 > 0)) return at + "скорость w0 должна быть больше 0.";
    if (s.kind == SourceKind::kHotPoint && !(s.Tg > w.Tv))
      return at + "газ должен быть теплее воздуха (Tv = " + Number(w.Tv) +
             " °C); источник без перегрева — «точечный холодный».";
  }
  for (int p = 1; p <= kPollutantCount; ++p)
    if (!(s.M[p] >= 0) || !std::isfinite(s.M[p]))
      return at + "выброс " + PollutantName(p) + " не может быть меньше 0.";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SiteMapProblem(const SiteMapRequest& r) {
  const MapWeather& w = r.weather;
  if (!std::isfinite(w.Tv)) return "Температура воздуха Tv должна быть числом.";
  if (!(w.A > 0) || !std::isfinite(w.A))
    return "Коэффициент стратификации A должен быть больше 0.";
  if (!(w.eta > 0) || !std::isfinite(w.eta)) return "Коэффициент рельефа η должен быть больше 0.";
  if (!(w.F >= 1 && w.F < 5)) return "Коэффициент оседания F должен быть не меньше 1 и меньше 5.";
  if (r.wind.direction && !std::isfinite(*r.wind.direction))
    return "Направление ветра должно быть числом.";
  if (r.wind.speed && !(*r.wind.speed > 0 && *r.wind.speed <= kMaxMapSpeed))
    return "Скорость ветра должна быть больше 0 и не больше " + Number(kMaxMapSpeed) + " м/с.";
  if (!(r.wind.uStar >= 0.5 && r.wind.uStar <= kMaxMapSpeed))
    return "Скорость u* должна быть не меньше " + Number(0.5) + " и не больше " +
           Number(kMaxMapSpeed) + " м/с.";
  const MapGrid& g = r.grid;
  if (!(g.step > 0) || !std::isfinite(g.step)) return "Шаг сетки должен быть больше 0.";
  if (g.nx < 0 || g.ny < 0 || static_cast<double>(g.Nodes()) > kMaxMapNodes)
    return "Сетка должна быть не больше " + Number(kMaxMapNodes) + " узлов.";
  if (r.sources.empty()) return "Нет ни одного источника.";
  PerPollutant<bool> needed;
  for (std::size_t k = 0; k < r.sources.size(); ++k) {
    if (auto problem = SourceProblem(k, r.sources[k], w)) return problem;
    for (int p = 1; p <= kPollutantCount; ++p) needed[p] = needed[p] || r.sources[k].M[p] > 0;
  }
  bool any = false;
  for (int p = 1; p <= kPollutantCount; ++p) any = any || needed[p];
  if (!any) return "Ни один источник не выбрасывает ни одного вещества.";
  for (std::size_t k = 0; k < r.groups.size(); ++k) {
    const SummationGroup& group = r.groups[k];
    const std::string at = "Группа суммации " + std::to_string(k + 1) +
                           (group.name.empty() ? "" : " («" + group.name + "»)") + ": ";
    if (group.members.empty()) return at + "нет ни одного вещества.";
    PerPollutant<bool> seen;
    for (const int p : group.members) {
      if (p < 1 || p > kPollutantCount) return at + "нет вещества " + std::to_string(p) + ".";
      if (seen[p]) return at + "вещество " + std::to_string(p) + " указано дважды.";
      seen[p] = true;
      needed[p] = true;
    }
  }
  for (int p = 1; p <= kPollutantCount; ++p) {
    if (!(r.background[p] >= 0) || !std::isfinite(r.background[p]))
      return "Фон " + PollutantName(p) + " не может быть меньше 0.";
    if (needed[p] && (!(r.pdk[p] > 0) || !std::isfinite(r.pdk[p])))
      return "ПДК " + PollutantName(p) + " должна быть больше 0.";
  }
  return std::nullopt;
}

namespace {

// Works the scan into `fields` (one array of grid.Nodes() per channel, every node of which it
// writes) on `threads` threads; each channel's highest node with its wind, or nothing when
// cancelled.
std::optional<std::vector<FieldMaximum>> Scan(const PreparedScan& s, unsigned threads,
                                              MapProgress* progress, const MapScanOptions& options,
                                              const std::vector<double*>& fields) {
  const std::size_t channels = s.channels.size();
  const std::size_t blocks = static_cast<std::size_t>(s.blocksX) * s.blocksY;
  std::vector<BlockMaximum> maxima(blocks * channels);
  MapProgress own;
  MapProgress& p = progress ? *progress : own;
  p.total = blocks;
  p.done = 0;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  const Evaluator evaluate = EvaluatorFor(options.vectorWidth);

  auto work = [&] {
    try {
      ThreadWorkspace w(s);
      w.evaluate = evaluate;
      std::vector<char> inside(s.ex.size());
      ClearFaultFlags();
      for (;;) {
        if (p.cancel.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
          return;
        const std::size_t b = next.fetch_add(1);
        if (b >= blocks) return;
        const int bi = static_cast<int>(b % s.blocksX);
        const int bj = static_cast<int>(b / s.blocksX);
        if (!ScanBlock(s, w, bi, bj, p.cancel, inside)) return;
        RaiseFaultFlags();
        StoreBlock(s, w, fields.data(), &maxima[b * channels]);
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
  if (blocks > 0) work();
  for (std::thread& t : helpers) t.join();

  if (failure) std::rethrow_exception(failure);
  if (p.cancel.load()) return std::nullopt;
  std::vector<FieldMaximum> top(channels);
  for (std::size_t c = 0; c < channels && blocks > 0; ++c) {
    BlockMaximum best;
    best.value = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
      const BlockMaximum& m = maxima[b * channels + c];
      if (m.value > best.value || (m.value == best.value && m.node < best.node)) best = m;
    }
    top[c] = MaximumOf(s, best);
  }
  return top;
}

PreparedScan Prepared(const SiteMapRequest& request, const MapScanOptions& options) {
  if (auto problem = SiteMapProblem(request)) throw Error(*problem);
  return PrepareScan(request, options);
}

}  // namespace

SiteMap ComputeSiteMap(const SiteMapRequest& request, unsigned threads, MapProgress* progress,
                       const MapScanOptions& options) {
  const PreparedScan s = Prepared(request, options);
  SiteMap map;
  map.grid = request.grid;
  map.speeds = s.speeds;
  std::vector<NodeValues> values;
  std::vector<double*> fields;
  for (std::size_t c = 0; c < s.channels.size(); ++c) {
    values.emplace_back(request.grid.Nodes());
    fields.push_back(values.back().data());
  }
  const auto maxima = Scan(s, threads, progress, options, fields);
  if (!maxima) {
    map.cancelled = true;
    return map;
  }
  for (std::size_t c = 0; c < s.channels.size(); ++c) {
    FieldMaximum f = (*maxima)[c];
    const ScanChannel& channel = s.channels[c];
    if (channel.pollutant > 0) {
      const int q = channel.pollutant;
      const CheckedDouble pdk = request.pdk[q];
      f.valueWithBackground = (CheckedDouble(f.value) + CheckedDouble(request.background[q])).value();
      f.share = (CheckedDouble(f.value) / pdk).value();
      f.shareWithBackground = (CheckedDouble(f.valueWithBackground) / pdk).value();
      map.pollutants.push_back({q, request.pdk[q], request.background[q], std::move(values[c]), f});
    } else {
      CheckedDouble background = 0;
      for (const int q : request.groups[channel.group].members)
        background += CheckedDouble(request.background[q]) / CheckedDouble(request.pdk[q]);
      f.share = f.value;
      f.valueWithBackground = (CheckedDouble(f.value) + background).value();
      f.shareWithBackground = f.valueWithBackground;
      map.groups.push_back({channel.group, background.value(), std::move(values[c]), f});
    }
  }
  return map;
}

ConcentrationField ComputeConcentrationMap(const std::vector<MapSource>& sources,
                                           const MapWeather& weather, const MapWind& wind,
                                           const MapGrid& grid, unsigned threads,
                                           MapProgress* progress, MapScan scan) {
  ConcentrationField field;
  field.grid = grid;
  field.c.assign(grid.Nodes(), 0.0);
  SiteMapRequest request;
  request.weather = weather;
  request.wind = wind;
  request.grid = grid;
  request.pdk[1] = 1;
  bool emits = false;
  for (const MapSource& s : sources) {
    PlumeOf(s, weather);  // the single-source formulas' faults, as they stand
    SiteSource site;
    site.X = s.X;
    site.Y = s.Y;
    site.H = s.H;
    site.D = s.D;
    site.w0 = s.w0;
    site.Tg = s.Tg;
    site.M[1] = s.M;
    request.sources.push_back(site);
    emits = emits || s.M > 0;
  }
  if (!emits) return field;
  const MapScanOptions options{scan};
  const PreparedScan s = Prepared(request, options);
  const auto maxima = Scan(s, threads, progress, options, {field.c.data()});
  if (!maxima) {
    field.cancelled = true;
    return field;
  }
  const FieldMaximum& f = maxima->front();
  field.max = f.value;
  field.maxNode = f.node;
  field.maxDirection = f.direction;
  field.maxSpeed = f.speed;
  return field;
}

std::optional<double> FieldAt(const ConcentrationField& field, double x, double y) {
  return FieldAt(field.grid, field.c, x, y);
}

std::optional<double> FieldAt(const MapGrid& g, std::span<const double> c, double x, double y) {
  if (g.nx < 1 || g.ny < 1 || c.size() != g.Nodes()) return std::nullopt;
  const double u = x / g.step - g.i0;
  const double v = y / g.step - g.j0;
  if (!(u >= 0 && v >= 0 && u <= g.nx - 1 && v <= g.ny - 1)) return std::nullopt;
  const int i = std::min(static_cast<int>(u), std::max(g.nx - 2, 0));
  const int j = std::min(static_cast<int>(v), std::max(g.ny - 2, 0));
  const double a = std::min(u - i, 1.0);
  const double b = std::min(v - j, 1.0);
  auto at = [&](int di, int dj) {
    const int ii = std::min(i + di, g.nx - 1);
    const int jj = std::min(j + dj, g.ny - 1);
    return c[static_cast<std::size_t>(jj) * g.nx + ii];
  };
  return (1 - b) * ((1 - a) * at(0, 0) + a * at(1, 0)) + b * ((1 - a) * at(0, 1) + a * at(1, 1));
}

}  // namespace mirtal
