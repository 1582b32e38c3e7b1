#include "map/concentration_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <numbers>
#include <system_error>
#include <thread>

#include "dispersion/dispersion.h"
#include "store/fault.h"

namespace mirtal {
namespace {

using C = CheckedDouble;

// Nodes are worked in square blocks: a block far upwind of a source is skipped whole.
constexpr int kSide = 8;
constexpr int kBlock = kSide * kSide;
constexpr int kDirections = 360;

// The inner loops work four nodes at a time in the compiler's generic vectors, which
// choose between branches lane by lane after working both, so no lane ever takes a
// branch it could fault in and the status flags hold only real faults.
using V = double __attribute__((vector_size(32)));
using Mask = decltype(V{} > V{});  // lanes of all ones or zeros
constexpr int kWidth = 4;
constexpr int kVectors = kBlock / kWidth;

constexpr V Splat(double x) { return V{x, x, x, x}; }

struct alignas(64) Lanes {
  V v[kVectors];
  double get(int n) const { return v[n / kWidth][n % kWidth]; }
  void set(int n, double x) { v[n / kWidth][n % kWidth] = x; }
  void fill(double x) { std::fill(std::begin(v), std::end(v), Splat(x)); }
};

// What one speed of the scan makes of one source.
struct SpeedTerm {
  double Cmu;
  double inverseXmu;
};

// Beyond 8·Xmu the axis factor is (a·r + b) / ((c·r + d)·r + e), by the settling coefficient.
struct FarFactor {
  double a, b, c, d, e;
};

FarFactor FarFactorFor(double F) {
  if (F <= 1.5) return {1, 0, 3.58, -35.2, 120};
  return {0, 1, 0.1, 2.47, -17.8};
}

SpeedTerm TermAt(const SourcePlume& plume, double u) {
  const double k = (C(u) / C(plume.um)).value();
  const double Cmu = (C(ConcentrationRatio(k)) * C(plume.Cm)).value();
  const double Xmu = (C(DistanceRatio(k)) * C(plume.Xm)).value();
  return {Cmu, (C(1) / C(Xmu)).value()};
}

// The axis factor s1 at r = x / Xmu, one node at a time.
double AxisFactor(double r, const FarFactor& far) {
  if (r <= 1) return ((3 * r - 8) * r + 6) * r * r;
  if (r <= 8) return 1.13 / (0.13 * r * r + 1);
  return (far.a * r + far.b) / ((far.c * r + far.d) * r + far.e);
}

// The highest axis term of one source over its speeds' terms at `distance` or farther. Each
// axis rises up to Xmu and falls beyond it, so that is at the distance or at Xmu.
double AxisBeyond(const SpeedTerm* terms, std::size_t speeds, double distance,
                  const FarFactor& far) {
  double highest = 0;
  for (std::size_t u = 0; u < speeds; ++u) {
    const double r = std::max(distance * terms[u].inverseXmu, 1.0);
    highest = std::max(highest, terms[u].Cmu * AxisFactor(r, far));
  }
  return highest;
}

// The highest concentration that the axes of the plumes, at any speed of the scan, add up to
// at `distances[k]` from source k or farther.
double AxisSumBeyond(const std::vector<SourcePlume>& plumes, const MapWeather& weather,
                     const std::vector<double>& speeds, const std::vector<double>& distances) {
  const FarFactor far = FarFactorFor(weather.F);
  std::vector<SpeedTerm> terms(speeds.size());
  double sum = 0;
  for (std::size_t k = 0; k < plumes.size(); ++k) {
    for (std::size_t u = 0; u < speeds.size(); ++u) terms[u] = TermAt(plumes[k], speeds[u]);
    sum += AxisBeyond(terms.data(), terms.size(), distances[k], far);
  }
  return sum;
}

// The sine and cosine of an angle in degrees, exact at the four quarters.
void SinCosDegrees(double degrees, double* s, double* c) {
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360;
  if (a == 0 || a == 360) {
    *s = 0;
    *c = 1;
  } else if (a == 90) {
    *s = 1;
    *c = 0;
  } else if (a == 180) {
    *s = 0;
    *c = -1;
  } else if (a == 270) {
    *s = -1;
    *c = 0;
  } else {
    const double r = a * (std::numbers::pi / 180);
    *s = std::sin(r);
    *c = std::cos(r);
  }
}

// Where the wind blowing along the downwind vector (ex, ey) comes from, in degrees.
double DirectionFrom(double ex, double ey) {
  double a = std::atan2(-ex, -ey) * (180 / std::numbers::pi);
  if (a < 0) a += 360;
  return a >= 360 ? a - 360 : a;
}

// Distances fall into buckets by the top bits of their doubles, sixteen to each doubling
// from 2^-10 m up; bucket 0 holds whatever lies nearer.
constexpr int kBucketShift = 48;
constexpr int kBuckets = 40 * 16 + 1;
constexpr std::int64_t kBucketBase = std::bit_cast<std::int64_t>(0x1p-10) >> kBucketShift;

int BucketOf(double x) {
  const std::int64_t b = (std::bit_cast<std::int64_t>(x) >> kBucketShift) - kBucketBase + 1;
  return static_cast<int>(std::clamp<std::int64_t>(b, 0, kBuckets - 1));
}

// The nearest distance of a bucket.
double BucketStart(int bucket) {
  return bucket == 0 ? 0.0 : std::bit_cast<double>((kBucketBase + bucket - 1) << kBucketShift);
}

// A direction's work at a block is left out when no speed could raise a node's best there;
// bounds take this much room for rounding.
constexpr double kBoundRoom = 1e-9;
constexpr double kAngleRoom = 1e-12;  // radians

struct Setup {
  MapGrid grid;
  std::vector<MapSource> sources;
  std::vector<double> speeds;
  std::vector<double> speedFactor;  // the u of u·y²/x², at most 5
  std::vector<SpeedTerm> terms;     // source-major: terms[s * speeds + u]
  FarFactor far;
  std::vector<double> ex, ey;  // downwind vectors of the uniform directions
  std::vector<double> angles;  // and where they blow from
  bool towardsNodes = false;   // each source's direction straight to the node as well
  int blocksX = 0;
  int blocksY = 0;
  // For leaving out directions that change nothing: the downwind vectors' bearings, and per
  // source (source-major, kBuckets each) the highest axis term over the speeds from the
  // start of each bucket of distances on.
  bool skipping = false;
  std::vector<double> bearings;
  std::vector<double> envelope;
};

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
struct Scratch {
  explicit Scratch(const Setup& s)
      : dx(s.sources.size()),
        dy(s.sources.size()),
        sums(s.speeds.size()),
        views(s.sources.size()) {}
  std::vector<Lanes> dx, dy;  // node minus source, per source
  Lanes xs, q, on, ex, ey, best;
  std::vector<Lanes> sums;       // per speed: the sum over sources at the current direction
  std::vector<BlockView> views;  // per source
  // The first wind of the scan giving each node its best, when asked for.
  int bestDirection[kBlock];
  int bestSpeed[kBlock];
};

// Along-wind distance x and the crosswind share q = y²/x² of every node for one source.
// Upwind nodes (x ≤ 0) get x = 1 and are switched off, so no lane divides by zero.
// Returns whether any node of the block lies downwind.
template <bool kPerNode>
[[gnu::always_inline]] inline bool Geometry(const Lanes& dx, const Lanes& dy, double ex1,
                                            double ey1, Scratch& w) {
  constexpr V kZero = Splat(0);
  constexpr V kOne = Splat(1);
  Mask any{};
  for (int k = 0; k < kVectors; ++k) {
    V ex = Splat(ex1);
    V ey = Splat(ey1);
    if constexpr (kPerNode) {
      ex = w.ex.v[k];
      ey = w.ey.v[k];
    }
    const V x = dx.v[k] * ex + dy.v[k] * ey;
    const V y = dy.v[k] * ex - dx.v[k] * ey;
    const Mask down = x > kZero;
    const V xs = down ? x : kOne;
    w.xs.v[k] = xs;
    w.q.v[k] = (y * y) / (xs * xs);
    w.on.v[k] = down ? kOne : kZero;
    any |= down;
  }
  return (any[0] | any[1] | any[2] | any[3]) != 0;
}

// Adds one source's concentration at one speed to every node of the block.
[[gnu::always_inline]] inline void AddPlume(const Scratch& w, const SpeedTerm& t, double uf,
                                            const FarFactor& far, Lanes& sum) {
  constexpr V kOne = Splat(1);
  constexpr V kEight = Splat(8);
  constexpr V kMiddle = Splat(1.13);
  for (int k = 0; k < kVectors; ++k) {
    const V r = w.xs.v[k] * t.inverseXmu;
    const V r2 = r * r;
    const V nearNum = ((3.0 * r - 8.0) * r + 6.0) * r2;
    const V midDen = 0.13 * r2 + 1.0;
    const V farNum = far.a * r + far.b;
    const V farDen = (far.c * r + far.d) * r + far.e;
    const Mask nearAxis = r <= kOne;
    const Mask beyond = r > kEight;
    const V num = nearAxis ? nearNum : (beyond ? farNum : kMiddle);
    const V den = nearAxis ? kOne : (beyond ? farDen : midDen);
    const V ty = uf * w.q.v[k];
    const V p = 1.0 + ty * (5.0 + ty * (12.8 + ty * (17.0 + ty * 45.1)));
    sum.v[k] += w.on.v[k] * (t.Cmu * num) / (den * p * p);
  }
}

// The sum over sources for every speed at one wind direction, kept where it beats the best.
template <bool kPerNode, bool kTrack>
[[gnu::always_inline]] inline void Direction(const Setup& s, Scratch& w, double ex1, double ey1,
                                             int directionIndex) {
  const std::size_t speeds = s.speeds.size();
  for (Lanes& sum : w.sums) sum.fill(0);
  for (std::size_t k = 0; k < s.sources.size(); ++k) {
    if (!Geometry<kPerNode>(w.dx[k], w.dy[k], ex1, ey1, w)) continue;
    const SpeedTerm* terms = &s.terms[k * speeds];
    for (std::size_t u = 0; u < speeds; ++u)
      AddPlume(w, terms[u], s.speedFactor[u], s.far, w.sums[u]);
  }
  for (std::size_t u = 0; u < speeds; ++u) {
    const Lanes& sum = w.sums[u];
    if constexpr (kTrack) {
      for (int n = 0; n < kBlock; ++n) {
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
  int i[kBlock];
  int j[kBlock];
};

BlockNodes NodesOf(const MapGrid& g, int bi, int bj) {
  BlockNodes b;
  for (int n = 0; n < kBlock; ++n) {
    b.i[n] = std::min(bi * kSide + n % kSide, g.nx - 1);
    b.j[n] = std::min(bj * kSide + n / kSide, g.ny - 1);
  }
  return b;
}

// The lowest best of the block's nodes.
double LeastBest(const Scratch& w) {
  V least = w.best.v[0];
  for (int k = 1; k < kVectors; ++k) least = w.best.v[k] < least ? w.best.v[k] : least;
  return std::min({least[0], least[1], least[2], least[3]});
}

// Sees the block of `nodes` from every source.
void ViewBlock(const Setup& s, const BlockNodes& nodes, Scratch& w) {
  const double x0 = s.grid.X(nodes.i[0]);
  const double x1 = s.grid.X(nodes.i[kBlock - 1]);
  const double y0 = s.grid.Y(nodes.j[0]);
  const double y1 = s.grid.Y(nodes.j[kBlock - 1]);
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
double MostAt(const Setup& s, const BlockView& v, std::size_t k, int d) {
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
  double spread = 1;
  if (!v.around) {
    const double a = std::remainder(s.bearings[d] - v.centre, 2 * std::numbers::pi);
    const double off = a < v.lo ? v.lo - a : a > v.hi ? a - v.hi : 0.0;
    const double angle = std::clamp(off - kAngleRoom, 0.0, std::numbers::pi / 2 - 1e-6);
    const double t = std::tan(angle);
    const double ty = 0.5 * t * t;
    const double p = 1 + ty * (5 + ty * (12.8 + ty * (17 + ty * 45.1)));
    spread = 1 / (p * p);
  }
  const double nearest = std::max(xmin, 0.0) * (1 - kBoundRoom);
  return s.envelope[k * kBuckets + BucketOf(nearest)] * spread;
}

// The best over every wind of the scan at each node of one block; false when cancelled.
template <bool kTrack>
[[gnu::always_inline]] inline bool BlockBody(const Setup& s, Scratch& w, int bi, int bj,
                                             const std::atomic<bool>& stop) {
  const BlockNodes nodes = NodesOf(s.grid, bi, bj);
  for (std::size_t k = 0; k < s.sources.size(); ++k) {
    for (int n = 0; n < kBlock; ++n) {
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
      for (int n = 0; n < kBlock; ++n) {
        const double dx = w.dx[k].get(n);
        const double dy = w.dy[k].get(n);
        const double R = std::sqrt(dx * dx + dy * dy);
        w.ex.set(n, R == 0 ? 0.0 : dx / R);
        w.ey.set(n, R == 0 ? -1.0 : dy / R);
      }
      Direction<true, kTrack>(s, w, 0, 0, uniform + static_cast<int>(k));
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
      for (std::size_t k = 0; k < s.sources.size(); ++k) most += MostAt(s, w.views[k], k, d);
      if (most * (1 + kBoundRoom) <= floor) continue;
    }
    Direction<false, kTrack>(s, w, s.ex[d], s.ey[d], d);
    if (skipping) floor = LeastBest(w);
  }
  if (!skipping && s.towardsNodes && !towards()) return false;
  return true;
}

// The one place where the vector width is chosen: AVX2 where the processor has it. The
// choice is made by hand rather than by the loader, which Windows executables lack.
bool RunPlainBlock(const Setup& s, Scratch& w, int bi, int bj, const std::atomic<bool>& stop) {
  return BlockBody<false>(s, w, bi, bj, stop);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] bool RunWideBlock(const Setup& s, Scratch& w, int bi, int bj,
                                          const std::atomic<bool>& stop) {
  return BlockBody<false>(s, w, bi, bj, stop);
}

bool RunBlock(const Setup& s, Scratch& w, int bi, int bj, const std::atomic<bool>& stop) {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide ? RunWideBlock(s, w, bi, bj, stop) : RunPlainBlock(s, w, bi, bj, stop);
}
#else
bool RunBlock(const Setup& s, Scratch& w, int bi, int bj, const std::atomic<bool>& stop) {
  return RunPlainBlock(s, w, bi, bj, stop);
}
#endif

bool RunTrackedBlock(const Setup& s, Scratch& w, int bi, int bj, const std::atomic<bool>& stop) {
  return BlockBody<true>(s, w, bi, bj, stop);
}

Setup MakeSetup(const std::vector<MapSource>& sources, const MapWeather& weather,
                const MapWind& wind, const MapGrid& grid, MapScan scan) {
  Setup s;
  s.grid = grid;
  s.sources = sources;
  std::vector<SourcePlume> plumes;
  plumes.reserve(sources.size());
  for (const MapSource& source : sources) plumes.push_back(PlumeOf(source, weather));
  s.speeds = ScannedSpeeds(plumes, wind);
  for (double u : s.speeds) s.speedFactor.push_back(std::min(u, 5.0));
  for (const SourcePlume& plume : plumes)
    for (double u : s.speeds) s.terms.push_back(TermAt(plume, u));
  s.far = FarFactorFor(weather.F);
  if (wind.direction) {
    double sn, cs;
    SinCosDegrees(*wind.direction, &sn, &cs);
    s.ex = {-sn};
    s.ey = {-cs};
    s.angles = {*wind.direction};
  } else {
    for (int d = 0; d < kDirections; ++d) {
      double sn, cs;
      SinCosDegrees(d, &sn, &cs);
      s.ex.push_back(-sn);
      s.ey.push_back(-cs);
      s.angles.push_back(d);
    }
    s.towardsNodes = true;
  }
  s.blocksX = (grid.nx + kSide - 1) / kSide;
  s.blocksY = (grid.ny + kSide - 1) / kSide;
  s.skipping = scan == MapScan::kSkipping && s.ex.size() > 1;
  if (s.skipping) {
    for (std::size_t d = 0; d < s.ex.size(); ++d)
      s.bearings.push_back(std::atan2(s.ey[d], s.ex[d]));
    const std::size_t speeds = s.speeds.size();
    for (std::size_t k = 0; k < sources.size(); ++k)
      for (int b = 0; b < kBuckets; ++b)
        s.envelope.push_back(AxisBeyond(&s.terms[k * speeds], speeds, BucketStart(b), s.far));
  }
  return s;
}

void StoreBlock(const Setup& s, const Scratch& w, int bi, int bj, std::vector<double>& c) {
  for (int n = 0; n < kBlock; ++n) {
    const int i = bi * kSide + n % kSide;
    const int j = bj * kSide + n / kSide;
    if (i < s.grid.nx && j < s.grid.ny)
      c[static_cast<std::size_t>(j) * s.grid.nx + i] = w.best.get(n);
  }
}

// Finds the wind that gives the maximum its value, going over its block once more the same way.
void LocateMaximum(const Setup& s, ConcentrationField& field) {
  const auto at = std::max_element(field.c.begin(), field.c.end());
  field.maxNode = static_cast<std::size_t>(at - field.c.begin());
  field.max = *at;
  const int i = static_cast<int>(field.maxNode % s.grid.nx);
  const int j = static_cast<int>(field.maxNode / s.grid.nx);
  Scratch w(s);
  const std::atomic<bool> never{false};
  ClearFaultFlags();
  RunTrackedBlock(s, w, i / kSide, j / kSide, never);
  RaiseFaultFlags();
  const int n = (j % kSide) * kSide + i % kSide;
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

double DangerousSpeed(double f, double vm, double vmPrime) {
  if (f < 100) {
    if (vm <= 0.5) return 0.5;
    if (vm <= 2) return vm;
    return (C(vm) * (C(1) + C(0.12) * Sqrt(C(f)))).value();
  }
  if (vmPrime <= 0.5) return 0.5;
  if (vmPrime <= 2) return vmPrime;
  return (C(2.2) * C(vmPrime)).value();
}

double ConcentrationRatio(double k) {
  const C K = k;
  if (k <= 1) return (C(0.67) * K + C(1.67) * K * K - C(1.34) * K * K * K).value();
  return (C(3) * K / (C(2) * K * K - K + C(2))).value();
}

double DistanceRatio(double k) {
  if (k <= 0.25) return 3;
  if (k <= 1) {
    const C a = C(1) - C(k);
    return (C(8.43) * a * a * a * a * a + C(1)).value();
  }
  return (C(0.32) * C(k) + C(0.68)).value();
}

SourcePlume PlumeOf(const MapSource& source, const MapWeather& weather) {
  const SourceParameters parameters{source.H, source.D, source.w0, source.Tg, weather.A, weather.F};
  const DispersionResult r = ComputeSingleSource(parameters, source.M, weather.Tv, weather.eta);
  return {source.X, source.Y, r.Cm, r.Xm, DangerousSpeed(r.f, r.vm, r.vmPrime)};
}

std::vector<double> ScannedSpeeds(const std::vector<SourcePlume>& plumes, const MapWind& wind) {
  if (wind.speed) return {*wind.speed};
  std::vector<double> speeds;
  for (int i = 1; 0.5 * i <= wind.uStar; ++i) speeds.push_back(0.5 * i);
  for (const SourcePlume& p : plumes) speeds.push_back(std::clamp(p.um, 0.5, wind.uStar));
  std::sort(speeds.begin(), speeds.end());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

std::optional<MapGrid> GridOver(double width, double height, double step,
                                const std::vector<SourcePlume>& plumes, double* nodes,
                                const LowestLine* lowest) {
  double reach = 0;
  for (const SourcePlume& p : plumes) reach = std::max(reach, 2 * p.Xm);
  const double least = std::ceil(reach / step);
  const double across = std::ceil(width / step);
  const double up = std::ceil(height / step);
  auto count = [&](double margin) { return (across + 2 * margin + 1) * (up + 2 * margin + 1); };
  if (nodes) *nodes = count(least);
  if (!(count(least) <= kMaxMapNodes)) return std::nullopt;

  double margin = least;
  if (lowest && !plumes.empty()) {
    // The widest margin within the node limit: (2·margin + 1)² alone is at most 4·10⁶.
    double most = least;
    for (double hi = std::max(least, 1000.0); most < hi;) {
      const double mid = std::ceil((most + hi) / 2);
      if (count(mid) <= kMaxMapNodes) most = mid;
      else hi = mid - 1;
    }
    const std::vector<double> speeds = ScannedSpeeds(plumes, lowest->wind);
    // Whether the level stays below at every edge of a grid with this margin: the
    // distance from each source to an edge is at least that across or up to its line.
    std::vector<double> distances(plumes.size());
    auto closes = [&](double m) {
      const double west = -m * step;
      const double south = -m * step;
      const double east = (across + m) * step;
      const double north = (up + m) * step;
      for (int edge = 0; edge < 4; ++edge) {
        for (std::size_t k = 0; k < plumes.size(); ++k) {
          const double X = plumes[k].X;
          const double Y = plumes[k].Y;
          const double d = edge == 0   ? X - west
                           : edge == 1 ? east - X
                           : edge == 2 ? Y - south
                                       : north - Y;
          distances[k] = std::max(d, 0.0);
        }
        if (!(AxisSumBeyond(plumes, lowest->weather, speeds, distances) < lowest->level))
          return false;
      }
      return true;
    };
    if (!closes(least)) {
      double lo = least;  // lines still open
      double hi = most;
      if (closes(most)) {
        while (hi - lo > 1) {
          const double mid = std::floor((lo + hi) / 2);
          (closes(mid) ? hi : lo) = mid;
        }
      }
      margin = hi;
    }
  }
  MapGrid g;
  g.step = step;
  g.i0 = -static_cast<int>(margin);
  g.j0 = -static_cast<int>(margin);
  g.nx = static_cast<int>(across + 2 * margin + 1);
  g.ny = static_cast<int>(up + 2 * margin + 1);
  return g;
}

ConcentrationField ComputeConcentrationMap(const std::vector<MapSource>& sources,
                                           const MapWeather& weather, const MapWind& wind,
                                           const MapGrid& grid, unsigned threads,
                                           MapProgress* progress, MapScan scan) {
  const Setup s = MakeSetup(sources, weather, wind, grid, scan);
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
      Scratch w(s);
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
