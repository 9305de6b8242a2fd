// SPDX-License-Identifier: MIT
#ifndef FROSTLE_TESTING_PARTY_TABLES_H_
#define FROSTLE_TESTING_PARTY_TABLES_H_

#include <functional>
#include <optional>
#include <string>

#include "draw/name_lists.h"
#include "pairing/pairing.h"
#include "people/memory_budget.h"
#include "people/people.h"
#include "rules/exclusions.h"
#include "testing/party_shapes.h"
#include "testing/test_util.h"

namespace frostle {

// The tables of a party's draw, made as frostle-draw makes them, for tests
// and benchmarks.
class PartyTables {
 public:
  // Reads the party's avoid file, giving its warnings to on_warning.
  explicit PartyTables(
      const PartyShape& party,
      const std::function<void(const std::string&)>& on_warning =
          [](const std::string&) {});

  Exclusions& exclusions() { return *exclusions_; }
  MemoryBudget& budget() { return budget_; }

  // A decision of a fresh Pairing with limits.
  Verdict Decide(PairingLimits limits = {});
  // The receivers' names of a pairing found by pairing, which decided it
  // possible, with RandomSource.
  Names Find(Pairing& pairing);
  // The receivers' names of the passes, or nullopt when they give out.
  std::optional<Names> DrawByPasses();

 private:
  // The receivers' names as they stand.
  Names Receivers() const;

  TempDir dir_;
  MemoryBudget budget_;
  SenderList senders_;
  ReceiverList receivers_;
  std::optional<People> people_;
  std::optional<Exclusions> exclusions_;
};

}  // namespace frostle

#endif  // FROSTLE_TESTING_PARTY_TABLES_H_
