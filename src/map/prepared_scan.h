#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_grid.h"
#include "map/map_model.h"
#include "map/plumes.h"

namespace mirtal {

// Nodes are worked in square blocks, 8 × 8 or, where that leaves too few for the threads
// to share out evenly, 4 × 4: each block works only the winds that may raise its figures.
inline constexpr int kBlockSide = 8;
inline constexpr int kBlockNodes = kBlockSide * kBlockSide;  // the most
// The uniform directions of a scan over every wind: 0°, 1°, …, 359°.
inline constexpr int kDirections = 360;

// Distances fall into buckets by the top bits of their doubles, sixteen to each doubling
// from 2^-10 m up; bucket 0 holds whatever lies nearer.
inline constexpr int kBucketShift = 48;
inline constexpr int kBuckets = 40 * 16 + 1;
inline constexpr std::int64_t kBucketBase = std::bit_cast<std::int64_t>(0x1p-10) >> kBucketShift;

inline int BucketOf(double x) {
  const std::int64_t b = (std::bit_cast<std::int64_t>(x) >> kBucketShift) - kBucketBase + 1;
  return static_cast<int>(std::clamp<std::int64_t>(b, 0, kBuckets - 1));
}

// The nearest distance of a bucket.
double BucketStart(int bucket);

// Equal point sources that share one plume: a point source, or one level of an area
// source's subdivision. At each node and wind the scan adds up s1·s2 over its cells once,
// and each field it feeds takes that sum times the field's coefficient at the speed.
struct ScanEmitter {
  std::size_t shape = 0;  // into PreparedScan::inverseXmu, by speed
  std::size_t firstCell = 0;
  std::size_t cells = 0;
  int area = -1;  // the area source whose level this is, or -1 for a point source
  int level = 0;
  std::size_t bound = 0;  // the merged source it belongs to
  std::vector<std::size_t> fields;  // the channels it feeds
};

// One term of a field: an emitter and its coefficients r·Cm at each speed, mg/m³ (a group's
// are shares of the ПДК).
struct ScanTerm {
  std::size_t emitter = 0;
  std::size_t coefficients = 0;  // into PreparedScan::coefficients, one per speed
  // The sources merged into it, each with its own coefficients: PreparedScan::parts from
  // firstPart on.
  std::size_t firstPart = 0;
  std::size_t parts = 0;
};

// One source's own share of a term: its coefficients r·Cm at each speed, as if alone.
struct ScanPart {
  std::size_t source = 0;        // its place in the request's sources
  std::size_t coefficients = 0;  // into PreparedScan::partCoefficients, one per speed
};

// What one field (a pollutant or a group) is made of, in the order of its terms.
struct ScanChannel {
  int pollutant = 0;  // 1 to 8, or 0 for a group
  std::size_t group = 0;
  std::vector<ScanTerm> terms;
};

// A source as the bounds see it, after equal sources at one place have been merged: the
// corners of where its cells lie (one point, or the four of its rectangle) and how much it
// can add to each field.
struct ScanBound {
  std::vector<double> cornerX, cornerY;
  std::size_t shape = 0;
  std::size_t firstEmitter = 0;
  std::size_t emitters = 0;
  // Per channel and speed (channel-major), the most that all its cells together take of
  // s1·s2 = 1; and per channel that over the speeds' r.
  std::vector<double> perSpeed;
  std::vector<double> weight;
  std::vector<std::size_t> fields;  // the channels it feeds
  std::size_t sameView = 0;         // the first merged source with its corners
  std::size_t place = 0;            // where it lies, or an area's centre
  int area = -1;                    // its area, for an area source
};

// An area source's rectangle, from which each node's level of subdivision is read.
struct ScanArea {
  double X = 0, Y = 0;
  AreaAxes axes{};
  double halfLength = 0, halfWidth = 0;
  std::vector<double> from2;  // the square of each level's starting distance
  std::size_t firstEmitter = 0;
};

// Everything a map's scan needs that does not change from one block of nodes to the next.
struct PreparedScan {
  MapGrid grid;
  std::vector<double> speeds;
  std::vector<double> speedFactor;  // the u of ty = u·y²/x², at most 5
  double slowestSpread = 0;         // the least of them
  // Per plume shape and speed (shape-major): 1 / Xmu and r.
  std::vector<double> inverseXmu;
  std::vector<double> ratio;
  std::vector<ScanEmitter> emitters;
  std::vector<double> cellX, cellY;
  std::vector<double> coefficients;
  std::vector<ScanPart> parts;
  std::vector<double> partCoefficients;
  std::vector<ScanChannel> channels;
  std::vector<ScanBound> bounds;
  std::vector<ScanArea> areas;
  // The places the straight winds blow from, one for each place with an emitting source.
  std::vector<double> placeX, placeY;
  std::vector<std::size_t> placeBound;  // a point source there, whose view it shares, or SIZE_MAX
  FarAxisFactor far{};
  // How much s1 can gain over a distance cut by a factor c: at most c^(−slope), and the
  // step at ξ = 8 where the far form takes over.
  int axisSlope = 2;
  double stepAtEight = 1;
  std::vector<double> ex, ey;  // downwind vectors of the uniform directions
  std::vector<double> angles;  // and where they blow from
  bool towardsNodes = false;   // each place's straight wind to the node as well
  int blockSide = kBlockSide;
  int blockNodes = kBlockNodes;
  int blocksX = 0;
  int blocksY = 0;
  // For leaving out winds that change nothing: the uniform directions' bearings; the speeds
  // in classes of like spread, each with its least speed factor; and per merged source and
  // class (kBuckets each, class-major within the source) the highest s1·r over the class's
  // speeds from the start of each bucket of distances on.
  bool skipping = false;
  std::vector<double> bearings;
  std::vector<double> classSpread;
  std::vector<double> envelope;

  std::size_t Classes() const { return classSpread.size(); }
  const double* Envelope(std::size_t bound, std::size_t speedClass) const {
    return &envelope[(bound * Classes() + speedClass) * kBuckets];
  }

  std::size_t Winds() const { return ex.size() + (towardsNodes ? placeX.size() : 0); }
};

// Fails with the arithmetic fault of the single-source formulas.
PreparedScan PrepareScan(const SiteMapRequest& request, const MapScanOptions& options);

// Blocks of 8 × 8 nodes, or of 4 × 4 when fewer than 16 of the larger would fall to each
// of `threads` threads.
void ChooseBlocks(PreparedScan& s, unsigned threads);

// Where the wind blowing along the downwind vector (ex, ey) comes from, in degrees.
double DirectionFrom(double ex, double ey);

}  // namespace mirtal
