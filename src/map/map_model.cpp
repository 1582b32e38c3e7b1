/*
 * Copies node figures in full and compares them one by one; assignment makes the whole copy first,
 * then moves it in, so a failed allocation leaves the target unchanged.
 */
#include "map/map_model.h"

#include <algorithm>

namespace mirtal {

NodeValues::NodeValues(std::size_t size) : values_(new double[size]), size_(size) {}

NodeValues::NodeValues(const NodeValues& other) : NodeValues(other.size_) {
  std::copy(other.begin(), other.end(), values_.get());
}

NodeValues& NodeValues::operator=(const NodeValues& other) {
  if (this != &other) *this = NodeValues(other);
  return *this;
}

bool operator==(const NodeValues& a, const NodeValues& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace mirtal
