#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "store/results_store.h"

namespace mirtal {

// What the emission window's passes leave for the rest of the program in this run: each
// source's own second emission of every pollutant, with its title, from the last pass
// that went through all 18 sources. Nothing of it is stored.
class PassRecord {
 public:
  static constexpr int kSources = 18;

  // Source n (1 to 18) of the pass under way was calculated; source 1 begins a new pass,
  // source 18 completes it when every source before it was calculated in it.
  void Computed(int source, std::string title, const PollutantValues& second);

  // The last complete pass: the 18 sources' g/s in their order, and their titles; both
  // empty before a pass has been completed.
  const std::vector<PollutantValues>& Second() const { return second_; }
  const std::vector<std::string>& Titles() const { return titles_; }
  bool Complete() const { return !second_.empty(); }

 private:
  struct Source {
    std::string title;
    PollutantValues second;
  };
  std::array<std::optional<Source>, kSources> underWay_;
  std::vector<PollutantValues> second_;
  std::vector<std::string> titles_;
};

}  // namespace mirtal
