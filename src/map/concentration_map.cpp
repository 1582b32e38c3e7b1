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
#include <array>
#include <cstdint>
#include <cmath>
#include <exception>
#include <mutex>
#include <new>
#include <numbers>
#include <numeric>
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
constexpr double kTailShare = 0.9;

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

// How the block lies as seen from a merged source or a straight wind's place: the source's
// corners (one, or the four of its rectangle), and the bearings of everything from them to
// the block's nodes as an interval around `mid`, unless the source reaches into the block.
struct BlockView {
  const double* cx = nullptr;
  const double* cy = nullptr;
  int corners = 0;
  double scale = 0;  // of the coordinates, for the rounding room
  bool around = false;
  double mid = 0, half = 0;  // radians, the half-width with room
  double nearest = 0;        // at most the distance from the source to any node
};

// The block's corners, and along one wind the least and most of their along-wind places.
struct BlockCorners {
  double x[4], y[4];
  double scale = 0;
};

void ViewFrom(const double* cx, const double* cy, std::size_t corners, const BlockCorners& block,
              BlockView& v) {
  v.cx = cx;
  v.cy = cy;
  v.corners = static_cast<int>(corners);
  v.scale = block.scale;
  double mx = 0, my = 0;
  double sx0 = cx[0], sx1 = cx[0], sy0 = cy[0], sy1 = cy[0];
  bool zero = false;
  double vx[16], vy[16];
  int n = 0;
  for (std::size_t c = 0; c < corners; ++c) {
    sx0 = std::min(sx0, cx[c]);
    sx1 = std::max(sx1, cx[c]);
    sy0 = std::min(sy0, cy[c]);
    sy1 = std::max(sy1, cy[c]);
    v.scale = std::max({v.scale, std::fabs(cx[c]), std::fabs(cy[c])});
    for (int b = 0; b < 4; ++b) {
      vx[n] = block.x[b] - cx[c];
      vy[n] = block.y[b] - cy[c];
      mx += vx[n];
      my += vy[n];
      zero = zero || (vx[n] == 0 && vy[n] == 0);
      ++n;
    }
  }
  const double gx = std::max({0.0, sx0 - block.x[1], block.x[0] - sx1});
  const double gy = std::max({0.0, sy0 - block.y[2], block.y[0] - sy1});
  v.nearest = std::sqrt(gx * gx + gy * gy) * (1 - kBoundRoom);
  v.around = zero || (mx == 0 && my == 0);
  if (v.around) return;
  // The bearings of the vectors about the mean one: where all lie within a right angle of
  // it the extremes are those of cross / dot, and only they take an arctangent.
  double lo = 0, hi = 0;
  int low = -1, high = -1;
  bool near = true;
  for (int i = 0; i < n; ++i) {
    const double cross = mx * vy[i] - my * vx[i];
    const double dot = mx * vx[i] + my * vy[i];
    near = near && dot > 0;
    if (!near) break;
    auto before = [&](int j) { return cross * (mx * vx[j] + my * vy[j]) < (mx * vy[j] - my * vx[j]) * dot; };
    if (low < 0 || before(low)) low = i;
    if (high < 0 || !before(high)) high = i;
  }
  auto bearing = [&](int i) {
    return std::atan2(mx * vy[i] - my * vx[i], mx * vx[i] + my * vy[i]);
  };
  if (near) {
    lo = std::min(0.0, bearing(low));
    hi = std::max(0.0, bearing(high));
  } else {
    for (int i = 0; i < n; ++i) {
      lo = std::min(lo, bearing(i));
      hi = std::max(hi, bearing(i));
    }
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

// Along a uniform direction (ex, ey) of the given bearing, the block's corners reaching
// from `lo` to `hi` along it.
WindView AlongUniform(const BlockView& v, double ex, double ey, double bearing, double lo,
                      double hi) {
  WindView w;
  double near = v.cx[0] * ex + v.cy[0] * ey;
  double far = near;
  for (int c = 1; c < v.corners; ++c) {
    const double x = v.cx[c] * ex + v.cy[c] * ey;
    near = std::min(near, x);
    far = std::max(far, x);
  }
  w.upwind = hi - near < -kBoundRoom * v.scale;
  w.nearest = std::max(lo - far - kBoundRoom * v.scale, 0.0);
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

// The candidates of a block: the uniform directions, then the straight winds of each place.
struct Candidate {
  int wind = 0;
  double score = 0;
};

// A thread's rows are whole cache lines of their own, so that threads sharing one heap
// never write to a line that another reads.
template <class T>
struct LineAllocator {
  using value_type = T;
  LineAllocator() = default;
  template <class U>
  LineAllocator(const LineAllocator<U>&) {}  // NOLINT: rebinding, as allocators do
  T* allocate(std::size_t n) {
    const std::size_t bytes = (n * sizeof(T) + 63) / 64 * 64;
    return static_cast<T*>(::operator new(bytes, std::align_val_t(64)));
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(64)); }
  friend bool operator==(const LineAllocator&, const LineAllocator&) { return true; }
};

template <class T>
using Row = std::vector<T, LineAllocator<T>>;

// One thread's working rows, made before its first block.
struct ThreadWorkspace {
  explicit ThreadWorkspace(const PreparedScan& s);

  // The block: its nodes, each one's place in the grid and whether it is one (past the
  // grid's edge a block repeats its last node).
  Lanes X, Y;
  BlockCorners corners;
  std::size_t node[kBlockNodes];
  bool real[kBlockNodes];
  // Per channel: each node's figure and the first wind giving it, the block's lowest figure.
  Row<Lanes> best, bestWind;
  Row<double> floor;
  // Per emitter: whether some node of the block takes it, and which of `masks` picks those
  // nodes (−1: all); per area and node, the level it takes.
  Row<char> active;
  Row<int> mask;
  Row<Lanes> masks;
  Row<int> level;

  // The wind being worked: its speeds, the emitters it works with their 1 / Xmu there, the
  // speed factors and the wind's index in the scan's order at those speeds, each channel's
  // terms (from firstTerm[c]: where their G lies and their coefficients), and per emitter
  // worked and speed worked, G for one vector of nodes.
  Row<int> alive;
  Row<std::size_t> working, slotOf;
  Row<double> inverseXmu, spread, windIndex;
  Row<std::size_t> firstTerm, termSlot;
  Row<double> termCoefficients;
  Row<Slot> G;

  // The bounds. Per merged source: how it sees the block, and at the wind being bounded
  // its geometry (worked by the first of each group seen alike), whether wholly upwind, s2
  // at each class's least spread (per group); per place, how it sees the block.
  Row<BlockView> views, placeViews;
  Row<WindView> windViews;
  Row<char> upwind;
  Row<double> classCrosswind;
  Row<int> classCrosswindOf;  // per group: the wind it was worked for
  Row<double> speedCrosswind;  // P² at each speed, for the group being bounded
  Row<double> beta;            // s1·s2 at each speed, for the source being bounded
  // Per wind: whether worked, and each channel's most over every speed; per channel and
  // speed, the most at the wind being bounded.
  Row<char> evaluated;
  Row<double> bound;
  Row<double> speedBound;
  Row<char> speedDone;
  Row<int> bestSpeeds;
  Row<char> live;  // per channel: the wind being worked may raise it
  // The place whose straight winds were worked first at the block, and per merged source
  // whether it lies there (as one cell), with per speed whether its ξ may meet 8 at the
  // block; per channel and speed, what the others add at most.
  std::size_t dominant = SIZE_MAX;
  Row<char> atDominant;
  Row<double> others, othersOverSpeeds;
  // Per speed, the least ξ at the block's nearest of those sources whose farthest reaches
  // 8, and the least over the speeds.
  Row<double> stepFrom;
  double anyStepFrom = HUGE_VAL;
  bool allDominant = false;      // every merged source lies at the dominant place
  Row<double> farthest;  // per place: its farthest node of the block
  // The windows: per merged source, the half-width beyond its view, its most beyond each
  // rung and its most per channel beyond the window; per group, the widest window.
  Row<double> theta, beyond, tail, reach;
  Row<double> ladderCrosswind;  // s2 at each rung and class
  Row<double> scale;            // per channel: the most any source or wind promises
  Row<Candidate> candidates;
  Row<char> inside;  // per uniform direction: within some source's window

  void (*evaluate)(const PreparedScan&, ThreadWorkspace&, int) = nullptr;
  void (*aliveSpeeds)(const PreparedScan&, ThreadWorkspace&, int) = nullptr;
};

ThreadWorkspace::ThreadWorkspace(const PreparedScan& s) {
  const std::size_t channels = s.channels.size();
  const std::size_t emitters = s.emitters.size();
  const std::size_t speeds = s.speeds.size();
  const std::size_t bounds = s.bounds.size();
  best.resize(channels);
  bestWind.resize(channels);
  floor.resize(channels);
  active.resize(emitters);
  mask.resize(emitters);
  masks.resize(emitters);
  level.resize(s.areas.size() * kBlockNodes);
  alive.reserve(speeds);
  working.resize(emitters);
  slotOf.resize(emitters);
  inverseXmu.resize(emitters * speeds);
  spread.resize(speeds);
  windIndex.resize(speeds);
  firstTerm.resize(channels + 1);
  termSlot.resize(s.coefficients.size());
  termCoefficients.resize(s.coefficients.size());
  G.resize(emitters * speeds);
  views.resize(bounds);
  placeViews.resize(s.placeX.size());
  windViews.resize(bounds);
  upwind.resize(bounds);
  classCrosswind.resize(bounds * s.Classes());
  classCrosswindOf.resize(bounds);
  speedCrosswind.resize(speeds);
  beta.resize(speeds);
  evaluated.resize(s.Winds());
  bound.resize(s.Winds() * channels);
  speedBound.resize(speeds * channels);
  speedDone.resize(speeds);
  live.resize(channels);
  atDominant.resize(bounds);
  others.resize(speeds * channels);
  othersOverSpeeds.resize(channels);
  stepFrom.resize(speeds);
  farthest.resize(s.placeX.size());
  theta.resize(bounds);
  beyond.resize(bounds * kRungs);
  tail.resize(bounds * channels);
  reach.resize(bounds);
  ladderCrosswind.resize(kRungs * s.Classes());
  for (int i = 0; i < kRungs; ++i)
    for (std::size_t c = 0; c < s.Classes(); ++c)
      ladderCrosswind[i * s.Classes() + c] = CrosswindBound(s.classSpread[c], TheLadder().t2[i]);
  scale.resize(std::max<std::size_t>(channels, 1));
  candidates.reserve(s.Winds());
  inside.resize(s.ex.size());
}

void PlaceLevels(const PreparedScan& s, ThreadWorkspace& w);

// Nodes of a block past the grid's edge repeat its last node, so they meet no new value.
void PlaceBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj) {
  const MapGrid& g = s.grid;
  const int side = s.blockSide;
  for (int n = 0; n < s.blockNodes; ++n) {
    const int i0 = bi * side + n % side;
    const int j0 = bj * side + n / side;
    const int i = std::min(i0, g.nx - 1);
    const int j = std::min(j0, g.ny - 1);
    w.X.set(n, g.X(i));
    w.Y.set(n, g.Y(j));
    w.node[n] = static_cast<std::size_t>(j) * g.nx + i;
    w.real[n] = i0 == i && j0 == j;
  }
  PlaceLevels(s, w);
}

void PlaceLevels(const PreparedScan& s, ThreadWorkspace& w) {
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
    for (int n = 0; n < s.blockNodes; ++n) {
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
      for (int n = 0; n < s.blockNodes; ++n) {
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
  for (std::size_t c = 0; c < s.channels.size(); ++c) {
    const double* d = w.best[c].d;
    double least[8];
    for (int l = 0; l < 8; ++l) least[l] = d[l];
    for (int n = 8; n < s.blockNodes; n += 8)
      for (int l = 0; l < 8; ++l) least[l] = d[n + l] < least[l] ? d[n + l] : least[l];
    w.floor[c] = *std::min_element(std::begin(least), std::end(least));
  }
}

// The geometry of one wind of the block from every merged source, worked once for each
// group of sources seen alike; `f(b, view, fresh)` with `fresh` for the first of a group.
template <class F>
void ForEachSource(const PreparedScan& s, ThreadWorkspace& w, int wind, F&& f) {
  const int uniform = static_cast<int>(s.ex.size());
  double ex = 0, ey = 0, lo = 0, hi = 0;
  if (wind < uniform) {
    ex = s.ex[wind];
    ey = s.ey[wind];
    lo = w.corners.x[0] * ex + w.corners.y[0] * ey;
    hi = lo;
    for (int c = 1; c < 4; ++c) {
      const double x = w.corners.x[c] * ex + w.corners.y[c] * ey;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  }
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const std::size_t leader = s.bounds[b].sameView;
    const bool fresh = leader == b;
    if (fresh) {
      w.windViews[b] = wind < uniform
                           ? AlongUniform(w.views[b], ex, ey, s.bearings[wind], lo, hi)
                           : AlongStraight(w.views[b], w.placeViews[wind - uniform]);
    }
    f(b, w.windViews[leader], fresh);
  }
}

// At least s1·r·s2 of a merged source at a wind over every speed: for each class of
// speeds, its highest axis term from the nearest distance on times s2 at its least spread,
// `crosswind` holding those s2.
double OverClasses(const PreparedScan& s, std::size_t b, double nearest, const double* crosswind) {
  const int bucket = BucketOf(nearest);
  double most = 0;
  for (std::size_t c = 0; c < s.Classes(); ++c)
    most = std::max(most, s.Envelope(b, c)[bucket] * crosswind[c]);
  return most;
}

// After the straight winds from place p have been worked at every speed, each node's
// figure holds at least what the sources lying there (each as one cell) give it at each
// speed. Along another direction, at an angle α to a node's straight line (α0 ≤ α ≤ α1
// over the block), such a source gives it at the same speed at most ρ times that: its ξ is
// cut by cos α, which raises s1 by at most cos α^(−slope) (and the step at ξ = 8 if the cut
// meets it), while s2 falls to s2(tan² α). Marks those sources.
void Dominate(const PreparedScan& s, ThreadWorkspace& w, std::size_t p) {
  const BlockView& v = w.placeViews[p];
  if (v.around) return;
  w.dominant = p;
  const std::size_t speeds = s.speeds.size();
  std::fill(w.stepFrom.begin(), w.stepFrom.end(), HUGE_VAL);
  w.anyStepFrom = HUGE_VAL;
  w.allDominant = true;
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const ScanBound& source = s.bounds[b];
    bool one = source.place == p;
    if (one && source.area >= 0) {
      // An area source lies there as one cell only at its coarsest level, for every node.
      const ScanArea& area = s.areas[static_cast<std::size_t>(source.area)];
      const std::size_t coarsest = area.firstEmitter + area.from2.size() - 1;
      for (std::size_t e = area.firstEmitter; e <= coarsest; ++e)
        one = one && (e == coarsest ? w.active[e] && w.mask[e] < 0 : !w.active[e]);
      one = one && s.emitters[coarsest].cells == 1;
    }
    w.atDominant[b] = one;
    w.allDominant = w.allDominant && one;
    if (!one) continue;
    // The step at ξ = 8 counts where a node's ξ reaches 8 and the cut one may fall below it.
    const double* inverse = &s.inverseXmu[source.shape * speeds];
    for (std::size_t u = 0; u < speeds; ++u) {
      if (w.farthest[p] * inverse[u] >= 8 * (1 - kBoundRoom)) {
        w.stepFrom[u] = std::min(w.stepFrom[u], v.nearest * inverse[u]);
        w.anyStepFrom = std::min(w.anyStepFrom, w.stepFrom[u]);
      }
    }
  }
}

// ρ over the sources lying at the dominant place at a uniform direction, for the given
// spread and step at ξ = 8; not below 1 where the direction passes too near or too far.
double DominanceRatio(const PreparedScan& s, const ThreadWorkspace& w, int wind, double spread,
                      double stepFrom) {
  const BlockView& v = w.placeViews[w.dominant];
  const double apart = std::fabs(Wrapped(s.bearings[wind] - v.mid));
  const double least = apart - v.half;
  const double most = apart + v.half;
  if (!(least > 0) || !(most < 0.52)) return 1;  // within 30°
  // At a spread of 0.5 or more, cos α^(−slope)·s2(tan² α) falls all the way from 0 to 30°
  // (its logarithm's slope is tan α·(slope − 4·spread·P′/P·sec² α), and P′/P stays above
  // 2 there), so each node's own α, at least α0, gives at most its value at α0.
  const double at = spread >= 0.5 ? least : most;
  const double cosine = 1 - at * at / 2;  // at most cos α
  double gain = 1 / (cosine * cosine);
  if (s.axisSlope == 4) gain *= gain;
  const double cut = 1 - most * most / 2;
  const double step = stepFrom * cut <= 8 * (1 + kBoundRoom) ? s.stepAtEight : 1;
  return step * gain * CrosswindBound(spread, TanSquaredBelow(least)) * (1 + kBoundRoom);
}

// Whether channel c, where the others add at most `others`, cannot rise at a ratio ρ.
bool DominatedAt(const ThreadWorkspace& w, std::size_t c, double rho, double others) {
  return rho < 1 && w.floor[c] > 0 && others * (1 + kBoundRoom) <= (1 - rho) * w.floor[c];
}

// The most each channel can take at one wind over every speed, into w.bound; sources
// outside their windows count their tails.
void BoundOverSpeeds(const PreparedScan& s, ThreadWorkspace& w, int wind, bool windows) {
  const std::size_t channels = s.channels.size();
  const std::size_t classes = s.Classes();
  double* bound = &w.bound[static_cast<std::size_t>(wind) * channels];
  std::fill(bound, bound + channels, 0.0);
  const int uniform = static_cast<int>(s.ex.size());
  const bool dominated = w.dominant != SIZE_MAX && wind < uniform;
  if (dominated) std::fill(w.othersOverSpeeds.begin(), w.othersOverSpeeds.end(), 0.0);
  ForEachSource(s, w, wind, [&](std::size_t b, const WindView& v, bool fresh) {
    const ScanBound& source = s.bounds[b];
    if (fresh) w.classCrosswindOf[b] = -1;
    if (v.upwind) return;
    const bool other = dominated && !w.atDominant[b];
    if (windows && wind < uniform && !w.views[b].around &&
        std::fabs(Wrapped(s.bearings[wind] - w.views[b].mid)) - w.views[b].half >= w.theta[b]) {
      for (const std::size_t c : source.fields) {
        bound[c] += w.tail[b * channels + c];
        if (other) w.othersOverSpeeds[c] += w.tail[b * channels + c];
      }
      return;
    }
    // s2 at each class's spread, once for the group seen alike.
    double* crosswind = &w.classCrosswind[source.sameView * classes];
    if (w.classCrosswindOf[source.sameView] != wind) {
      for (std::size_t c = 0; c < classes; ++c) crosswind[c] = CrosswindBound(s.classSpread[c], v.t2);
      w.classCrosswindOf[source.sameView] = wind;
    }
    const double beta = OverClasses(s, b, v.nearest, crosswind);
    for (const std::size_t c : source.fields) {
      bound[c] += source.weight[c] * beta;
      if (other) w.othersOverSpeeds[c] += source.weight[c] * beta;
    }
  });
  // The channels that the sources at the dominant place cannot raise at any speed.
  if (!dominated) return;
  const double rho = DominanceRatio(s, w, wind, s.slowestSpread, w.anyStepFrom);
  if (!(rho < 1)) return;
  for (std::size_t c = 0; c < channels; ++c)
    if (DominatedAt(w, c, rho, w.othersOverSpeeds[c])) bound[c] = 0;
}

// Whether channel c's figure may rise at a wind where it takes at most `most`: what lies
// below the block's lowest figure by the rounding room cannot even tie.
bool MayRaise(const ThreadWorkspace& w, std::size_t c, double most) {
  return most > 0 && !(most * (1 + kBoundRoom) <= w.floor[c] && w.floor[c] > 0);
}

bool Beats(const ThreadWorkspace& w, const double* bound, std::size_t channels) {
  for (std::size_t c = 0; c < channels; ++c)
    if (MayRaise(w, c, bound[c])) return true;
  return false;
}

// The channels the wind being worked may raise at one of its speeds: only their emitters
// are worked, and only their figures kept.
void MarkLive(const PreparedScan& s, ThreadWorkspace& w) {
  const std::size_t speeds = s.speeds.size();
  for (std::size_t c = 0; c < s.channels.size(); ++c) {
    w.live[c] = 0;
    for (const int u : w.alive) w.live[c] = w.live[c] || MayRaise(w, c, w.speedBound[c * speeds + u]);
  }
}

// The speeds at which one wind may raise some channel's figure, into w.alive, each
// channel's most at each speed in w.speedBound; marks the sources wholly upwind. Its loops
// over the speeds are compiled with the vector loops.
void AliveSpeeds(const PreparedScan& s, ThreadWorkspace& w, int wind) { w.aliveSpeeds(s, w, wind); }

void AllSpeeds(const PreparedScan& s, ThreadWorkspace& w) {
  w.alive.clear();
  for (std::size_t u = 0; u < s.speeds.size(); ++u) w.alive.push_back(static_cast<int>(u));
}

// At a uniform direction, the speeds at which the sources lying at the dominant place give
// each node less than the straight wind from there did (see Dominate), with room to spare
// for what the others add at most: there the channel cannot rise, and its bound goes.
void Dominated(const PreparedScan& s, ThreadWorkspace& w, int wind) {
  const std::size_t speeds = s.speeds.size();
  for (std::size_t u = 0; u < speeds; ++u) {
    const double rho = DominanceRatio(s, w, wind, s.speedFactor[u], w.stepFrom[u]);
    if (!(rho < 1)) continue;
    for (std::size_t c = 0; c < s.channels.size(); ++c)
      if (DominatedAt(w, c, rho, w.others[c * speeds + u])) w.speedBound[c * speeds + u] = 0;
  }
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

struct Evaluator {
  void (*evaluate)(const PreparedScan&, ThreadWorkspace&, int);
  void (*aliveSpeeds)(const PreparedScan&, ThreadWorkspace&, int);
};

// The widest the processor has, or `width` when it has that.
Evaluator EvaluatorFor(int width) {
#if defined(MIRTAL_MAP_AVX512)
  static const bool widest = __builtin_cpu_supports("avx512f") &&
                             __builtin_cpu_supports("avx512dq") &&
                             __builtin_cpu_supports("avx512vl");
  if (widest && (width == 0 || width == 8)) return {widest::Evaluate, widest::AliveSpeeds};
#endif
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide && (width == 0 || width == 8 || width == 4)) return {wide::Evaluate, wide::AliveSpeeds};
#endif
  return {narrow::Evaluate, narrow::AliveSpeeds};
}

void EvaluateWind(const PreparedScan& s, ThreadWorkspace& w, int wind) {
  w.evaluate(s, w, wind);
  w.evaluated[wind] = 1;
}


// Each merged source's window of uniform directions, beyond which it adds at most its share
// of half of each field's floor, and what it adds there at most. A node lies from a cell
// at least as far as the block from the source, so at an angle γ to the wind its along-wind
// distance is at least that times cos γ: between two rungs, the axis's highest from the
// farther rung's cosine on, times s2 at the nearer rung. The sources share the half by how
// much each can add to the block at all.
void Windows(const PreparedScan& s, ThreadWorkspace& w) {
  const std::size_t channels = s.channels.size();
  const Ladder& ladder = TheLadder();
  Row<double>& total = w.scale;  // per channel: the most every source can add
  std::fill(total.begin(), total.end(), 0.0);
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const BlockView& v = w.views[b];
    double* beyond = &w.beyond[b * kRungs];
    double most = 0;
    for (int i = kRungs - 1; i >= 0; --i) {
      if (!v.around)
        most = std::max(most, OverClasses(s, b, v.nearest * ladder.cos[i], &w.ladderCrosswind[i * s.Classes()]));
      beyond[i] = most;
    }
    if (v.around) continue;
    for (const std::size_t c : s.bounds[b].fields) total[c] += s.bounds[b].weight[c] * beyond[0];
  }
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const ScanBound& source = s.bounds[b];
    const double* beyond = &w.beyond[b * kRungs];
    double* tail = &w.tail[b * channels];
    w.theta[b] = 2 * std::numbers::pi;
    std::fill(tail, tail + channels, 0.0);
    if (w.views[b].around) continue;
    double allowed = HUGE_VAL;  // of the source's most at the block
    for (const std::size_t c : source.fields)
      allowed = std::min(allowed, w.floor[c] > 0 ? kTailShare * w.floor[c] / total[c] : 0.0);
    for (int i = 0; i < kRungs; ++i) {
      if (!(beyond[i] <= allowed * beyond[0])) continue;
      w.theta[b] = ladder.angle[i];
      for (const std::size_t c : source.fields) tail[c] = source.weight[c] * beyond[i];
      break;
    }
  }
}

// The uniform directions inside some source's window.
void MarkWindows(const PreparedScan& s, ThreadWorkspace& w, Row<char>& inside) {
  const int uniform = static_cast<int>(s.ex.size());
  std::fill(inside.begin(), inside.end(), 0);
  Row<double>& reach = w.reach;
  std::fill(reach.begin(), reach.end(), 0.0);
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const std::size_t leader = s.bounds[b].sameView;
    reach[leader] = std::max(reach[leader], w.views[b].half + w.theta[b]);
  }
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    if (s.bounds[b].sameView != b) continue;
    const BlockView& v = w.views[b];
    if (v.around || reach[b] >= std::numbers::pi) {
      std::fill(inside.begin(), inside.end(), 1);
      return;
    }
    // Direction d blows along the bearing 270° − d: one degree more on each side for rounding.
    const double centre = 270 - v.mid * (180 / std::numbers::pi);
    const double width = reach[b] * (180 / std::numbers::pi) + 1;
    const int first = static_cast<int>(std::floor(centre - width));
    const int last = static_cast<int>(std::ceil(centre + width));
    for (int d = first; d <= last; ++d) {
      int at = d;
      while (at < 0) at += uniform;
      while (at >= uniform) at -= uniform;
      inside[at] = 1;
    }
  }
}

// Works one wind at every speed that may raise a figure: first at each field's most
// promising speed, which raises the floors, then at whichever others may still raise one.
void EvaluateBestSpeedsFirst(const PreparedScan& s, ThreadWorkspace& w, int wind) {
  const std::size_t speeds = s.speeds.size();
  const std::size_t channels = s.channels.size();
  w.evaluated[wind] = 1;
  AliveSpeeds(s, w, wind);
  Row<char>& done = w.speedDone;
  std::fill(done.begin(), done.end(), 0);
  Row<int>& best = w.bestSpeeds;
  best.clear();
  for (std::size_t c = 0; c < channels; ++c) {
    int pick = -1;
    double most = 0;
    for (const int u : w.alive) {
      if (w.speedBound[c * speeds + u] > most) {
        most = w.speedBound[c * speeds + u];
        pick = u;
      }
    }
    if (pick >= 0 && !done[pick]) {
      done[pick] = 1;
      best.push_back(pick);
    }
  }
  if (best.empty()) return;
  std::sort(best.begin(), best.end());
  w.alive = best;
  MarkLive(s, w);
  EvaluateWind(s, w, wind);
  UpdateFloors(s, w);
  AliveSpeeds(s, w, wind);
  w.alive.erase(std::remove_if(w.alive.begin(), w.alive.end(), [&](int u) { return done[u] != 0; }),
                w.alive.end());
  if (w.alive.empty()) return;
  EvaluateWind(s, w, wind);
  UpdateFloors(s, w);
}

// The best over every wind of the scan at each node of one block; false when cancelled.
bool ScanBlock(const PreparedScan& s, ThreadWorkspace& w, int bi, int bj,
               const std::atomic<bool>& stop, Row<char>& inside) {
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
    std::fill(w.live.begin(), w.live.end(), 1);
    for (int wind = 0; wind < winds; ++wind) {
      if (stop.load(std::memory_order_relaxed)) return false;
      EvaluateWind(s, w, wind);
    }
    return true;
  }

  const double x0 = w.X.get(0), x1 = w.X.get(s.blockNodes - 1);
  const double y0 = w.Y.get(0), y1 = w.Y.get(s.blockNodes - 1);
  w.corners = {{x0, x1, x1, x0}, {y0, y0, y1, y1}, 0};
  w.corners.scale = std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)});
  for (std::size_t b = 0; b < s.bounds.size(); ++b) {
    const ScanBound& source = s.bounds[b];
    if (source.sameView < b) w.views[b] = w.views[source.sameView];
    else ViewFrom(source.cornerX.data(), source.cornerY.data(), source.cornerX.size(), w.corners, w.views[b]);
  }
  for (std::size_t p = 0; p < s.placeX.size(); ++p) {
    if (s.placeBound[p] < s.bounds.size()) w.placeViews[p] = w.views[s.placeBound[p]];
    else ViewFrom(&s.placeX[p], &s.placeY[p], 1, w.corners, w.placeViews[p]);
    double most = 0;
    for (int c = 0; c < 4; ++c)
      most = std::max(most, std::hypot(w.corners.x[c] - s.placeX[p], w.corners.y[c] - s.placeY[p]));
    w.farthest[p] = most * (1 + kBoundRoom);
  }
  w.dominant = SIZE_MAX;
  w.allDominant = false;
  const std::size_t channels = s.channels.size();

  // The straight winds first, which raise the nodes' figures most: the most promising one
  // for all fields alike, then for each field still at 0 somewhere the one promising it most.
  for (int wind = uniform; wind < winds; ++wind) BoundOverSpeeds(s, w, wind, false);
  Row<double>& scale = w.scale;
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
    EvaluateBestSpeedsFirst(s, w, pick);
    if (first) Dominate(s, w, static_cast<std::size_t>(pick - uniform));
    first = false;
  }

  // Then every other wind that could raise a figure, the most promising first.
  Windows(s, w);
  MarkWindows(s, w, inside);
  w.candidates.clear();
  for (int wind = 0; wind < winds; ++wind) {
    if (w.evaluated[wind] || (wind < uniform && !inside[wind])) continue;
    // Where every source lies at the dominant place, it alone decides.
    if (w.allDominant && wind < uniform &&
        DominanceRatio(s, w, wind, s.slowestSpread, w.anyStepFrom) < 1)
      continue;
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
    for (int n = 0; n < s.blockNodes; ++n) {
      if (!w.real[n]) continue;
      const double v = w.best[c].get(n);
      fields[c][w.node[n]] = v;
      if (v > m.value || (v == m.value && w.node[n] < m.node)) m = {v, w.node[n], w.bestWind[c].get(n)};
    }
    maxima[c] = m;
  }
}

// The wind of the scan's index `index` at the point (x, y): where it blows from and its speed.
void WindOf(const PreparedScan& s, double index, double x, double y, double* direction,
            double* speed) {
  const std::size_t speeds = s.speeds.size();
  const auto at = static_cast<std::size_t>(index);
  const std::size_t wind = at / speeds;
  *speed = s.speeds[at % speeds];
  if (wind < s.angles.size()) {
    *direction = s.angles[wind];
  } else {
    const std::size_t p = wind - s.angles.size();
    const double dx = x - s.placeX[p];
    const double dy = y - s.placeY[p];
    *direction = (dx == 0 && dy == 0) ? 0 : DirectionFrom(dx, dy);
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
  WindOf(s, m.wind, f.x, f.y, &f.direction, &f.speed);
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
    // Its finest cells are worked as point sources; a rectangle of kilometres at a few metres
    // would make millions of them.
    const double finest = AreaCellPlume(s.H, 1, w).Xm / 4;
    const double cells =
        std::max(1.0, std::ceil(s.length / finest)) * std::max(1.0, std::ceil(s.width / finest));
    if (!(cells <= kMostAreaCells))
      return at + "делится на " + (cells < 1e15 ? Number(cells) : "больше " + Number(1e15)) +
             " точечных частей, а допускается не более " + Number(kMostAreaCells) +
             "; разделите его на несколько.";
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

// The order the threads take the blocks in: the nearest to a source first, as those take
// the longest, so that the last blocks taken are short and the threads end together; and
// among blocks alike, column by column with each column's rows far apart in turn, so that
// threads taking blocks one after another write to pages far apart, whose first writes the
// system then serves without waiting for one another.
std::vector<std::uint32_t> BlockOrder(const PreparedScan& s) {
  const std::size_t rows = static_cast<std::size_t>(s.blocksY);
  const std::size_t blocks = rows * static_cast<std::size_t>(s.blocksX);
  std::size_t stride = 17;
  while (std::gcd(stride, std::max<std::size_t>(rows, 1)) != 1) ++stride;
  constexpr int kRings = 24;  // by the distance in blocks, doubling every two
  const double side = s.blockSide * s.grid.step;
  std::vector<std::uint8_t> ring(blocks);
  std::array<std::size_t, kRings + 1> start{};
  for (std::size_t b = 0; b < blocks; ++b) {
    const double x = s.grid.X(static_cast<int>(b % s.blocksX) * s.blockSide) + side / 2;
    const double y = s.grid.Y(static_cast<int>(b / s.blocksX) * s.blockSide) + side / 2;
    double nearest = HUGE_VAL;
    for (std::size_t p = 0; p < s.placeX.size(); ++p)
      nearest = std::min(nearest, std::hypot(x - s.placeX[p], y - s.placeY[p]));
    const double r = nearest / side;
    const int k = r < 1 ? 0 : std::min(kRings - 1, 1 + static_cast<int>(2 * std::log2(r)));
    ring[b] = static_cast<std::uint8_t>(k);
    ++start[k + 1];
  }
  for (int k = 0; k < kRings; ++k) start[k + 1] += start[k];
  std::vector<std::uint32_t> order(blocks);
  for (std::size_t k = 0; k < blocks; ++k) {
    const std::size_t bi = k / rows;
    const std::size_t bj = k % rows * stride % rows;
    const std::size_t b = bj * s.blocksX + bi;
    order[start[ring[b]]++] = static_cast<std::uint32_t>(b);
  }
  return order;
}

// Runs `body(w, k)` for every k below `count` on `threads` threads (the caller's among them),
// each with a workspace of its own, until `stop` is set or a body returns false; a failure
// in any stops the others and is passed on.
template <class Body>
void OnThreads(const PreparedScan& s, unsigned threads, std::size_t count, int vectorWidth,
               const std::atomic<bool>& stop, Body&& body) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureLock;
  const Evaluator evaluate = EvaluatorFor(vectorWidth);
  auto work = [&] {
    try {
      ThreadWorkspace w(s);
      w.evaluate = evaluate.evaluate;
      w.aliveSpeeds = evaluate.aliveSpeeds;
      ClearFaultFlags();
      for (;;) {
        if (stop.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
          return;
        const std::size_t k = next.fetch_add(1);
        if (k >= count || !body(w, k)) return;
      }
    } catch (...) {
      const std::lock_guard lock(failureLock);
      if (!failure) failure = std::current_exception();
      failed = true;
    }
  };
  const unsigned n = std::max(1u, std::min<unsigned>(threads, static_cast<unsigned>(count)));
  std::vector<std::thread> helpers;
  helpers.reserve(n - 1);
  try {
    for (unsigned t = 1; t < n; ++t) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for only take longer.
  }
  if (count > 0) work();
  for (std::thread& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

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
  const std::vector<std::uint32_t> order = BlockOrder(s);
  OnThreads(s, threads, blocks, options.vectorWidth, p.cancel,
            [&](ThreadWorkspace& w, std::size_t k) {
              const std::size_t b = order[k];
              const int bi = static_cast<int>(b % s.blocksX);
              const int bj = static_cast<int>(b / s.blocksX);
              if (!ScanBlock(s, w, bi, bj, p.cancel, w.inside)) return false;
              RaiseFaultFlags();
              StoreBlock(s, w, fields.data(), &maxima[b * channels]);
              p.done.fetch_add(1);
              return true;
            });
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
  PreparedScan s = Prepared(request, options);
  ChooseBlocks(s, threads);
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

namespace {

// Points in blocks of this many, fewer where that leaves too few blocks for the threads;
// every vector width divides each.
constexpr int kPointBlocks[] = {64, 32, 16, 8};

// The sources' parts of point `i`'s figures: for each wind giving some field its figure, that
// wind worked at its speed alone with every lane at the point, each emitter's G read back.
void PartsAt(const PreparedScan& s, ThreadWorkspace& w, PlanPoint at, PointFigures& f,
             const std::vector<double>& windIndex) {
  const std::size_t speeds = s.speeds.size();
  const std::size_t channels = s.channels.size();
  std::vector<char> done(channels, 0);
  for (std::size_t c = 0; c < channels; ++c) {
    if (done[c] || !(f.value[c] > 0)) continue;
    const double index = windIndex[c];
    for (int n = 0; n < s.blockNodes; ++n) {
      w.X.set(n, at.x);
      w.Y.set(n, at.y);
    }
    PlaceLevels(s, w);
    const auto whole = static_cast<std::size_t>(index);
    const std::size_t u = whole % speeds;
    w.alive.assign(1, static_cast<int>(u));
    for (std::size_t k = 0; k < channels; ++k) w.best[k].fill(0);
    EvaluateWind(s, w, static_cast<int>(whole / speeds));
    for (std::size_t k = c; k < channels; ++k) {
      if (done[k] || windIndex[k] != index) continue;
      done[k] = 1;
      for (const ScanTerm& t : s.channels[k].terms) {
        if (!w.active[t.emitter]) continue;
        const double G = w.G[w.slotOf[t.emitter] * speeds].d[0];
        for (std::size_t q = t.firstPart; q < t.firstPart + t.parts; ++q)
          f.parts[k][s.parts[q].source] += s.partCoefficients[s.parts[q].coefficients + u] * G;
      }
    }
  }
}

}  // namespace

std::vector<PointFigures> ComputePointFigures(const SiteMapRequest& request,
                                              std::span<const PlanPoint> points,
                                              unsigned threads) {
  PreparedScan s = Prepared(request, {MapScan::kFull});
  const std::size_t channels = s.channels.size();
  std::vector<PointFigures> figures(points.size());
  for (PointFigures& f : figures) {
    f.value.assign(channels, 0.0);
    f.direction.assign(channels, 0.0);
    f.speed.assign(channels, 0.0);
    f.parts.assign(channels, std::vector<double>(request.sources.size(), 0.0));
  }
  if (points.empty()) return figures;
  for (const int side : kPointBlocks) {
    s.blockNodes = side;
    if (points.size() >= static_cast<std::size_t>(side) * std::max(1u, threads)) break;
  }
  const std::size_t B = static_cast<std::size_t>(s.blockNodes);
  // Points that take the same level of every area share blocks, so that each block works
  // only the cells its points take.
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (!s.areas.empty()) {
    ThreadWorkspace w(s);
    std::vector<std::vector<int>> levels(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      for (int n = 0; n < s.blockNodes; ++n) {
        w.X.set(n, points[i].x);
        w.Y.set(n, points[i].y);
      }
      PlaceLevels(s, w);
      for (std::size_t a = 0; a < s.areas.size(); ++a) levels[i].push_back(w.level[a * kBlockNodes]);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
  }
  const std::size_t blocks = (points.size() + B - 1) / B;
  const std::atomic<bool> never{false};
  OnThreads(s, threads, blocks, 0, never, [&](ThreadWorkspace& w, std::size_t k) {
    const std::size_t first = k * B;
    const std::size_t count = std::min(B, points.size() - first);
    for (std::size_t n = 0; n < B; ++n) {
      const PlanPoint at = points[order[first + std::min(n, count - 1)]];
      w.X.set(static_cast<int>(n), at.x);
      w.Y.set(static_cast<int>(n), at.y);
    }
    PlaceLevels(s, w);
    for (std::size_t c = 0; c < channels; ++c) {
      w.best[c].fill(0);
      w.bestWind[c].fill(0);
    }
    std::fill(w.upwind.begin(), w.upwind.end(), 0);
    std::fill(w.live.begin(), w.live.end(), 1);
    AllSpeeds(s, w);
    for (int wind = 0; wind < static_cast<int>(s.Winds()); ++wind) EvaluateWind(s, w, wind);
    std::vector<std::vector<double>> windIndex(count, std::vector<double>(channels));
    for (std::size_t n = 0; n < count; ++n) {
      const std::size_t i = order[first + n];
      PointFigures& f = figures[i];
      for (std::size_t c = 0; c < channels; ++c) {
        f.value[c] = w.best[c].get(static_cast<int>(n));
        windIndex[n][c] = w.bestWind[c].get(static_cast<int>(n));
        WindOf(s, windIndex[n][c], points[i].x, points[i].y, &f.direction[c], &f.speed[c]);
      }
    }
    for (std::size_t n = 0; n < count; ++n)
      PartsAt(s, w, points[order[first + n]], figures[order[first + n]], windIndex[n]);
    RaiseFaultFlags();
    return true;
  });
  return figures;
}

SiteSource HotSiteSource(const MapSource& source, int pollutant) {
  SiteSource site;
  site.X = source.X;
  site.Y = source.Y;
  site.H = source.H;
  site.D = source.D;
  site.w0 = source.w0;
  site.Tg = source.Tg;
  site.M[pollutant] = source.M;
  return site;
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
    request.sources.push_back(HotSiteSource(s, 1));
    emits = emits || s.M > 0;
  }
  if (!emits) return field;
  const MapScanOptions options{scan};
  PreparedScan s = Prepared(request, options);
  ChooseBlocks(s, threads);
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
