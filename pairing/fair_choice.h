// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_FAIR_CHOICE_H_
#define FROSTLE_PAIRING_FAIR_CHOICE_H_

#include <cstdint>
#include <span>

#include "pairing/matching.h"
#include "pairing/parts.h"
#include "people/memory_budget.h"
#include "rules/exclusions.h"

namespace frostle {

// How FairChoice draws a part: it lists the pairings of a part of at most
// 32 lines when there are at most most_listed, and walks the pairs of a
// part with at most sparse_degree of them a person (a sparse one). Tests
// lower them to reach each way.
struct ChoiceLimits {
  int64_t most_listed = 10'000;
  int32_t sparse_degree = 8;
};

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
  // pairing: one that keeps the exclusions, with parts made from it.
  // Charges its tables to budget while it draws. All must outlive this.
  FairChoice(const Exclusions& exclusions, const Parts& parts,
             LinePairing& pairing, MemoryBudget& budget, ChoiceLimits limits);

  // Replaces the pairing of every part by one drawn.
  void Draw();

 private:
  bool DrawListed(int32_t part);
  void Walk(int32_t part);
  void WalkSparse(const PartGraph& graph, std::span<const int32_t> lines);

  const Exclusions& exclusions_;
  const Parts& parts_;
  LinePairing& pairing_;
  MemoryBudget& budget_;
  const ChoiceLimits limits_;
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_FAIR_CHOICE_H_
