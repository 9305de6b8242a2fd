// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_PAIRING_H_
#define FROSTLE_PAIRING_PAIRING_H_

#include <cstdint>
#include <optional>
#include <string>

#include "draw/env.h"
#include "draw/name_lists.h"
#include "draw/random_source.h"
#include "pairing/fair_choice.h"
#include "pairing/matching.h"
#include "pairing/mutual_search.h"
#include "pairing/parts.h"
#include "people/memory_budget.h"
#include "rules/exclusions.h"

namespace frostle {

// The last pass of a draw of names names: past the window's 50, the passes
// of every draw go on, on the same list with the same random numbers,
// until 2^18 more numbers are drawn (at most 10,000 passes more): cheap
// tries for a small party, next to none for a large one, whose passes
// seldom find a pairing the window's did not. Past it the draw searches
// (Pairing::Find), which draws a pairing fairly with the same random
// numbers: the seed still decides everything.
int32_t LastPassFor(int32_t names);

// What a decision found: a pairing exists, none does, or the search ran
// out of its budget before it could tell.
struct Verdict {
  enum class Kind { kPossible, kImpossible, kUndecided, kUndrawn };
  Kind kind = Kind::kPossible;
  // Impossible: why, naming the people. Undecided: whom the search gave up
  // on, and what to loosen. Undrawn (possible, but no pairing could be
  // drawn fairly within the budget): whom, and what to loosen. Possible:
  // "".
  std::string why;
};

// What a Pairing may spend: the steps of its searches, and how it draws;
// whom its searches tell how far they have come; and the numbers its
// searches take (a draw gives its own, from its seed, so that the same
// seed draws the same pairs; else from the system's random source).
struct PairingLimits {
  uint64_t search_steps = Env::Current().SearchSteps();
  ChoiceLimits choice;
  SearchBudget::Report report;
  std::optional<Mt19937> search_random;
};

// Whether exclusions leave a pairing, why not, and one drawn fairly.
//
// Lines, not people, give and receive: a name on k lines gives k times and
// receives k times, never to itself. So a pairing is a perfect matching
// between the lines as givers and the lines as receivers, in which a line
// may give to a line of anyone else whom the avoid files allow (Matching,
// near linear in the lines, people and exclusions); when there is none,
// the search shows a group that may only give to fewer lines than it holds
// (Hall's condition).
//
// --no-mutual asks more: that no two people give to each other. Quick
// checks first name two people who could only give to (or get from) each
// other, or someone who needs more others than there are. Then random
// exchanges of receivers repair the matching's pairs that give back; what
// they cannot settle lies in parts of the party that cannot give across
// (Parts), and only those parts are searched (MutualSearch), each on its
// own, within a budget of steps: past it the decision is undecided, never
// a hang.
//
// No decision prints anything: the organiser's window may ask too.
class Pairing {
 public:
  // exclusions (sealed) and budget must outlive this. Every table is
  // charged to budget first (std::bad_alloc when it is short).
  Pairing(const Exclusions& exclusions, MemoryBudget& budget,
          PairingLimits limits = {})
      : exclusions_(exclusions),
        budget_(budget),
        search_(limits.search_steps, std::move(limits.report)),
        choice_(limits.choice),
        random_(limits.search_random) {}

  // Decides, once: whether a pairing keeps the exclusions. Draws no random
  // numbers.
  Verdict Decide();

  // Why no pairing keeps the exclusions, in words that name the people,
  // such as "\"Anna\" may give to nobody"; "" when a pairing exists. When
  // the search ran out of its budget it says so instead: Decide() tells
  // the two apart.
  std::string WhyImpossible();

  // Puts into receivers a pairing that keeps the exclusions, drawn with
  // numbers from RandomSource so that every such pairing is about equally
  // likely, and gives kPossible; or, when the search's budget runs out
  // before that, kUndrawn and receivers as they were. Requires Decide() to
  // find one possible, and receivers to hold the names of senders, the
  // names of the exclusions' people, in any order.
  Verdict Find(const SenderList& senders, ReceiverList& receivers);

 private:
  std::string Reason();
  std::string Unmatched();
  std::string Untangled();
  std::string Search(std::vector<int32_t> tangled);
  MutualSearch::Outcome SearchPart(int32_t part);

  const Exclusions& exclusions_;
  MemoryBudget& budget_;
  SearchBudget search_;
  const ChoiceLimits choice_;
  Mt19937& Random();
  std::optional<Mt19937> random_;  // for the searches, once needed
  std::optional<std::string> why_;  // once decided
  bool undecided_ = false;
  // A pairing that keeps the exclusions, once decided possible, and the
  // parts of the party when made.
  std::optional<Charged> pairing_bytes_;
  LinePairing pairing_;
  std::optional<Charged> parts_bytes_;
  std::optional<Parts> parts_;
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_PAIRING_H_
