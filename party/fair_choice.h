// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_FAIR_CHOICE_H_
#define FROSTLE_PARTY_FAIR_CHOICE_H_

#include <cstdint>

#include "party/exclusions.h"
#include "party/matching.h"
#include "party/memory_budget.h"
#include "party/parts.h"

namespace frostle {

// Draws one of the pairings that keep the exclusions, each about equally
// likely, with numbers from RandomSource, part by part (what one part does
// leaves the others free).
//
// A small part's pairings are listed and one of them taken, each exactly
// as likely. A larger part starts from the pairing it has and makes random
// exchanges that keep it a pairing: a Markov chain whose moves are each as
// likely as their reverse, so that in the long run every pairing is as
// likely as any other. Two lines swap receivers, three pass theirs on in
// turn, and in a sparse part a walk from a line along the pairs it may
// make, closed into a cycle of any length, passes receivers on along it:
// so pairings that differ in a cycle of any length are a move apart. A
// part of m lines takes about m log m moves times a constant.
class FairChoice {
 public:
  // The most pairings of a part that are listed.
  static constexpr int64_t kMostListed = 10'000;

  // pairing: one that keeps the exclusions, with parts made from it.
  // Charges its tables to budget while it draws. All must outlive this.
  FairChoice(const Exclusions& exclusions, const Parts& parts,
             LinePairing& pairing, MemoryBudget& budget,
             int64_t most_listed = kMostListed);

  // Replaces the pairing of every part by one drawn.
  void Draw();

 private:
  bool DrawListed(int32_t part);
  void Walk(int32_t part);

  const Exclusions& exclusions_;
  const Parts& parts_;
  LinePairing& pairing_;
  MemoryBudget& budget_;
  const int64_t most_listed_;
};

}  // namespace frostle

#endif  // FROSTLE_PARTY_FAIR_CHOICE_H_
