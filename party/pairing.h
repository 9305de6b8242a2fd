// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_PAIRING_H_
#define FROSTLE_PARTY_PAIRING_H_

#include <cstdint>
#include <string>

#include "draw/name_lists.h"
#include "party/exclusions.h"
#include "party/memory_budget.h"

namespace frostle {

// The last pass of a draw with exclusions for names names: the passes of
// every draw go on, on the same list with the same random numbers, until
// 2^22 more numbers are drawn (at most 10,000 passes more). Past it the
// draw searches (Pairing::Find). By then the passes have failed so often
// that a pairing is rare among arrangements (a few in millions), and the
// search ends at once: the seed still decides everything.
int32_t LastPassFor(int32_t names);

// Whether exclusions leave a pairing, why not, and one found by search.
//
// Lines, not people, give and receive: a name on k lines gives k times and
// receives k times, never from itself. So a pairing is a perfect matching
// between the lines as givers and the lines as receivers, in which a line
// may give to a line of anyone else whom the avoid files allow: the search
// grows one (first each giver takes the next free receiver, then an
// augmenting path of alternating lines is sought for each giver left, as
// in Hopcroft and Karp), and a giver for whom no path exists shows, by the
// people its search reached, a group that may only give to fewer lines
// than it holds (Hall's condition), which no pairing can satisfy.
//
// --no-mutual asks more: that no two people give to each other. A
// matching with such a pair is repaired by exchanging receivers with a line
// of two other people while that makes no new pair; should that stick, an
// exhaustive search over every way of giving (the people in turn, each
// taking receivers in a fixed order, pruned as soon as some giver is left
// without a receiver) decides. The decision is exact, because the repair
// only ever says yes with a pairing in hand and the search tries every
// arrangement; it is quick for real parties, where a repair sticks only in
// groups small enough to search.
class Pairing {
 public:
  // exclusions (sealed) and budget must outlive this. Every table is
  // charged to budget first (std::bad_alloc when it is short).
  Pairing(const Exclusions& exclusions, MemoryBudget& budget)
      : exclusions_(exclusions), budget_(budget) {}

  // Why no pairing keeps the exclusions, in words that name the people,
  // such as "\"Anna\" may give to nobody"; "" when a pairing exists. Draws
  // no random numbers.
  std::string WhyImpossible();

  // Puts into receivers a pairing that keeps the exclusions, chosen with
  // numbers from RandomSource. Requires WhyImpossible() to give "" and
  // receivers to hold the names of senders, the names of the exclusions'
  // people, in any order.
  void Find(const SenderList& senders, ReceiverList& receivers);

 private:
  const Exclusions& exclusions_;
  MemoryBudget& budget_;
};

}  // namespace frostle

#endif  // FROSTLE_PARTY_PAIRING_H_
