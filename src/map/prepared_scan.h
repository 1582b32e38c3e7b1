#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "map/concentration_map.h"
#include "map/map_grid.h"
#include "map/plumes.h"

namespace mirtal {

// Nodes are worked in square blocks: a block far upwind of a source is skipped whole.
inline constexpr int kBlockSide = 8;
inline constexpr int kBlockNodes = kBlockSide * kBlockSide;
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

// Everything a map's scan needs that does not change from one block of nodes to the next:
// the sources' plumes at each speed, the winds' directions and the bounds that leave
// directions out.
struct PreparedScan {
  MapGrid grid;
  std::vector<MapSource> sources;
  std::vector<double> speeds;
  std::vector<double> speedFactor;   // the u of ty = u·y²/x², at most 5
  std::vector<PlumeAtSpeed> plumes;  // source-major: plumes[s * speeds + u]
  FarAxisFactor far;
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

// Fails with the arithmetic fault of the single-source formulas.
PreparedScan PrepareScan(const std::vector<MapSource>& sources, const MapWeather& weather,
                         const MapWind& wind, const MapGrid& grid, MapScan scan);

// Where the wind blowing along the downwind vector (ex, ey) comes from, in degrees.
double DirectionFrom(double ex, double ey);

}  // namespace mirtal
