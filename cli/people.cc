// SPDX-License-Identifier: MIT
#include "cli/people.h"

#include <algorithm>

namespace frostle {
namespace {

// Orders a name by fingerprint first, which is cheap, then by its bytes.
bool Before(uint32_t fingerprint, std::string_view name,
            uint32_t other_fingerprint, std::string_view other_name) {
  return fingerprint != other_fingerprint ? fingerprint < other_fingerprint
                                          : name < other_name;
}

}  // namespace

People::People(const SenderList& senders) : senders_(senders) {
  refs_.assign(senders.begin(), senders.end());
  const int32_t n = static_cast<int32_t>(refs_.size());
  by_name_.resize(n);
  for (int32_t i = 0; i < n; ++i) by_name_[i] = i;
  std::stable_sort(by_name_.begin(), by_name_.end(), [&](int32_t a, int32_t b) {
    return Before(refs_[a].fingerprint(), senders.Name(refs_[a]),
                  refs_[b].fingerprint(), senders.Name(refs_[b]));
  });
  // Each run of equal names is one person; the first position of the run
  // is its first line.
  std::vector<int32_t> run_at(n);
  std::vector<Run> runs;
  for (int32_t k = 0; k < n; ++k) {
    if (k == 0 ||
        !senders.SameName(refs_[by_name_[k - 1]], refs_[by_name_[k]])) {
      runs.push_back({k, 0});
    }
    ++runs.back().size;
    run_at[by_name_[k]] = static_cast<int32_t>(runs.size()) - 1;
  }
  // Numbering people by first line keeps the file's order.
  std::vector<int32_t> person_of_run(runs.size(), -1);
  person_at_.resize(n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t& person = person_of_run[run_at[i]];
    if (person < 0) {
      person = static_cast<int32_t>(runs_.size());
      runs_.push_back(runs[run_at[i]]);
    }
    person_at_[i] = person;
  }
}

int32_t People::Of(NameRef ref) const {
  const auto at = std::lower_bound(
      refs_.begin(), refs_.end(), ref,
      [](NameRef a, NameRef b) { return a.begin() < b.begin(); });
  return person_at_[at - refs_.begin()];
}

std::optional<int32_t> People::Find(std::string_view name) const {
  const uint32_t fingerprint = NameRef(0, FingerprintOf(name)).fingerprint();
  const auto at = std::lower_bound(
      by_name_.begin(), by_name_.end(), name, [&](int32_t i, std::string_view) {
        return Before(refs_[i].fingerprint(), senders_.Name(refs_[i]),
                      fingerprint, name);
      });
  if (at == by_name_.end() || senders_.Name(refs_[*at]) != name) {
    return std::nullopt;
  }
  return person_at_[*at];
}

std::string_view People::Name(int32_t person) const {
  return senders_.Name(refs_[by_name_[runs_[person].start]]);
}

}  // namespace frostle
