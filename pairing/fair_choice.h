// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_FAIR_CHOICE_H_
#define FROSTLE_PAIRING_FAIR_CHOICE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pairing/matching.h"
#include "pairing/mutual_search.h"
#include "pairing/parts.h"
#include "people/memory_budget.h"
#include "rules/exclusions.h"

namespace frostle {

// How FairChoice draws a part: it lists the pairings of a part when there
// are at most most_listed and it can do so in most_list_steps steps; else
// it walks them, with a graph of the pairs the part's people may make or,
// when they may give to most others, with the part's lines. Tests choose
// each way; benchmarks make the walks longer, to see that they changed
// nothing.
struct ChoiceLimits {
  enum class Walk { kChoose, kGraph, kLines };
  int64_t most_listed = 10'000;
  int64_t most_list_steps = int64_t{1} << 22;
  Walk walk = Walk::kChoose;
  double walk_length = 1;
};

// Draws one of the pairings that keep the exclusions, each about equally
// likely, with numbers from RandomSource, part by part (what one part does
// leaves the others free).
//
// A part whose pairings can be listed in a few steps (Listing) has one of
// them taken at random, each exactly as likely. Any other part is walked
// by a FairChain, long enough to forget where it started (see Walk).
class FairChoice {
 public:
  // pairing: one that keeps the exclusions, with parts made from it.
  // Charges its tables to budget while it draws. All must outlive this.
  FairChoice(const Exclusions& exclusions, const Parts& parts,
             LinePairing& pairing, MemoryBudget& budget, ChoiceLimits limits);

  // Replaces the pairing of every part by one drawn, spending steps of
  // search on the walks; false when they are spent before a part is drawn
  // fairly: undrawn() is that part.
  bool Draw(SearchBudget& search);
  int32_t undrawn() const { return undrawn_; }

 private:
  bool DrawListed(int32_t part, int64_t edges);
  bool Walk(int32_t part, int64_t edges, SearchBudget& search);
  std::optional<PartGraph> GraphToWalk(int32_t part, int64_t edges,
                                       std::optional<Charged>& bytes);

  const Exclusions& exclusions_;
  const Parts& parts_;
  LinePairing& pairing_;
  MemoryBudget& budget_;
  const ChoiceLimits limits_;
  std::optional<Charged> slot_of_bytes_;
  std::vector<int32_t> slot_of_;  // by line, for the walks
  int32_t undrawn_ = -1;
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_FAIR_CHOICE_H_
