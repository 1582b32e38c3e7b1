#include "emissions/pass_record.h"

#include "core/error.h"

namespace mirtal {

void PassRecord::Computed(int source, std::string title, const PollutantValues& second) {
  if (source < 1 || source > kSources) throw Error("No emission source " + std::to_string(source));
  if (source == 1) underWay_.fill(std::nullopt);
  underWay_[static_cast<std::size_t>(source - 1)] = Source{std::move(title), second};
  if (source != kSources) return;
  for (const auto& s : underWay_)
    if (!s) return;
  second_.clear();
  titles_.clear();
  for (const auto& s : underWay_) {
    second_.push_back(s->second);
    titles_.push_back(s->title);
  }
}

}  // namespace mirtal
