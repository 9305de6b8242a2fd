// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_PARTY_TEST_UTIL_H_
#define FROSTLE_PARTY_PARTY_TEST_UTIL_H_

#include <gtest/gtest.h>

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

}  // namespace frostle

#endif  // FROSTLE_PARTY_PARTY_TEST_UTIL_H_
