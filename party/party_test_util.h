// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_PARTY_TEST_UTIL_H_
#define FROSTLE_PARTY_PARTY_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "draw/names_file.h"
#include "party/exclusions.h"
#include "party/memory_budget.h"
#include "party/pairing.h"
#include "party/people.h"
#include "testing/party_shapes.h"
#include "testing/test_util.h"

namespace frostle {

using Names = std::vector<std::string>;

// The tables of a party's draw, made as frostle-draw makes them.
class Tables {
 public:
  explicit Tables(const PartyShape& party) : budget_(0) {
    for (const std::string& name : party.names) {
      receivers_.Append(senders_.Append(name));
    }
    people_.emplace(senders_, budget_);
    exclusions_.emplace(*people_, party.no_mutual, budget_);
    WriteFileBytes(dir_ / "avoid", party.AvoidText());
    std::optional<NamesFile> file = OpenNamesFile(dir_ / "avoid");
    exclusions_->ReadAvoidFile(
        *file, [](const std::string& warning) { ADD_FAILURE() << warning; });
    exclusions_->Seal();
  }

  const Exclusions& exclusions() const { return *exclusions_; }
  MemoryBudget& budget() { return budget_; }

  // A decision of a fresh Pairing with limits.
  Verdict Decide(PairingLimits limits = {}) {
    return Pairing(*exclusions_, budget_, limits).Decide();
  }

  // The receivers' names of a pairing found by pairing, which decided it
  // possible, with RandomSource.
  Names Find(Pairing& pairing) {
    pairing.Find(senders_, receivers_);
    Names found;
    for (int32_t i = 0; i < receivers_.size(); ++i) {
      found.emplace_back(senders_.Name(receivers_[i]));
    }
    return found;
  }

 private:
  TempDir dir_;
  MemoryBudget budget_;
  SenderList senders_;
  ReceiverList receivers_;
  std::optional<People> people_;
  std::optional<Exclusions> exclusions_;
};

// True when receivers, against the party's names, keep every exclusion.
inline bool Keeps(const PartyShape& party, const Names& receivers) {
  NamePairs drawn;
  for (size_t i = 0; i < receivers.size(); ++i) {
    const std::pair<std::string, std::string> pair{party.names[i],
                                                   receivers[i]};
    if (pair.first == pair.second || party.avoid.contains(pair)) return false;
    drawn.insert(pair);
  }
  return !party.no_mutual ||
         std::none_of(drawn.begin(), drawn.end(), [&](const auto& pair) {
           return drawn.contains({pair.second, pair.first});
         });
}

// Calls found with every arrangement of the party's names that keeps its
// exclusions, each once, until found returns false. Every arrangement is
// tried, leaving out only those that pair someone with themselves or an
// avoided receiver before their end.
inline void EachPairing(const PartyShape& party,
                        const std::function<bool(const Names&)>& found) {
  Names receivers, left = party.names;
  std::sort(left.begin(), left.end());
  std::function<bool(size_t)> from = [&](size_t at) {
    if (at == party.names.size()) {
      return !Keeps(party, receivers) || found(receivers);
    }
    for (size_t k = 0; k < left.size(); ++k) {
      if (k > 0 && left[k] == left[k - 1]) continue;
      const std::string& giver = party.names[at];
      if (left[k] == giver || party.avoid.contains({giver, left[k]})) continue;
      const std::string taken = left[k];
      receivers.push_back(taken);
      left.erase(left.begin() + k);
      const bool go_on = from(at + 1);
      left.insert(left.begin() + k, taken);
      receivers.pop_back();
      if (!go_on) return false;
    }
    return true;
  };
  from(0);
}

// Whether any arrangement of the party keeps its exclusions.
inline bool AnyKeeps(const PartyShape& party) {
  bool any = false;
  EachPairing(party, [&](const Names&) { return !(any = true); });
  return any;
}

}  // namespace frostle

#endif  // FROSTLE_PARTY_PARTY_TEST_UTIL_H_
