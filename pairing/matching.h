// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PAIRING_MATCHING_H_
#define FROSTLE_PAIRING_MATCHING_H_

#include <cstdint>
#include <vector>

#include "pairing/remaining.h"
#include "people/memory_budget.h"
#include "people/open_table.h"
#include "rules/exclusions.h"

namespace frostle {

// How many times each giver gives to each receiver (two people): a hash
// table of the pairs drawn at least once.
class PairCounts {
 public:
  // Room for up to pairs pairs drawn at once, charged to budget first
  // (std::bad_alloc when it is short).
  PairCounts(size_t pairs, MemoryBudget& budget)
      : table_(SlotsFor(pairs), budget) {}

  // How many times giver gives to receiver.
  int32_t Get(int32_t giver, int32_t receiver) const;
  // Adds delta to that count, which must stay at least zero.
  void Add(int32_t giver, int32_t receiver, int32_t delta);

 private:
  // A pair and how often it is drawn; empty when never.
  struct Count {
    uint64_t pair;
    int32_t count;
  };

  // At most half full, for short searches.
  static size_t SlotsFor(size_t pairs) { return 2 * pairs + 2; }

  OpenTable<Count> table_;
};

// Who gives to whom, line by line: the receiver line of each giver line and
// the giver line of each receiver line (by sender position), kNone where
// there is none yet.
struct LinePairing {
  static constexpr int32_t kNone = -1;

  // Lines lines, none paired.
  explicit LinePairing(size_t lines = 0)
      : receiver_of(lines, kNone), giver_of(lines, kNone) {}

  // giver gives to receiver.
  void Pair(int32_t giver, int32_t receiver) {
    receiver_of[giver] = receiver;
    giver_of[receiver] = giver;
  }

  std::vector<int32_t> receiver_of;
  std::vector<int32_t> giver_of;
};

// A perfect matching of the lines as givers to the lines as receivers in
// which each giver's person may give to the receiver's (--no-mutual aside),
// found in time near linear in the lines, people and exclusions.
//
// All lines of a person are alike, so the search runs on people, with
// their lines as capacities: each giver first takes free receivers in turn
// from the next person on; then Hopcroft and Karp's phases (Dinic's, with
// capacities) serve the lines left: a breadth-first search from every
// person with a line left reaches the people by layers, and depth-first
// searches along the layers shift receivers until no shortest path is
// left. Whom a person may give to is everyone but a few exclusions, so the
// people not yet reached sit in a Remaining: a giver's search costs the
// receivers it reaches and its own exclusions, never the whole party.
class Matching {
 public:
  // Bytes that the tables of a matching of lines and people take.
  static size_t BytesFor(size_t lines, size_t people);

  // exclusions (sealed) must outlive this.
  explicit Matching(const Exclusions& exclusions);

  // Pairs every line; false when no perfect matching exists.
  bool MatchAll();

  // After MatchAll() failed: people (group) whose lines outnumber those of
  // everyone they may give to (reach), found from one unpaired giver.
  void Shortfall(std::vector<int32_t>* group, std::vector<int32_t>* reach);

  // The matching; perfect once MatchAll() succeeded.
  LinePairing& pairing() { return pairing_; }

 private:
  bool Allowed(int32_t giver, int32_t receiver) const {
    return exclusions_.Allowed(giver, receiver);
  }
  int32_t PersonOf(int32_t line) const { return people_.At(line); }
  int32_t NextFreeGiver(int32_t person);
  int32_t NextFreeReceiver(int32_t person);
  void Pair(int32_t giver_line, int32_t receiver_line);
  void MatchGreedily();
  void MakePhaseTables();
  bool FindLayers();
  void StartPhase();
  bool ShiftAlongLayers(int32_t root);
  void ShiftPath(int32_t free_receiver);

  const Exclusions& exclusions_;
  const People& people_;
  const int32_t size_;  // people
  LinePairing pairing_;
  int64_t unpaired_ = 0;              // giver lines
  std::vector<int32_t> free_givers_;  // by person: lines not giving yet
  std::vector<int32_t> free_receivers_;
  std::vector<int32_t> giver_cursor_;  // by person, into Positions()
  std::vector<int32_t> receiver_cursor_;
  // One phase: each giver's layer (-1 unreached), the receivers in the
  // order reached, where each giver layer's receivers begin in it, the next
  // receiver each giver tries and the next line each receiver offers, and
  // the givers and receivers found to lead nowhere; made for the first
  // phase.
  std::vector<int32_t> layer_;
  std::vector<int32_t> queue_;
  std::vector<int32_t> reached_;
  std::vector<int32_t> layer_start_;
  std::vector<int32_t> try_next_;
  std::vector<int32_t> offer_next_;
  std::vector<char> dead_;
  Remaining unreached_;  // receivers
  Remaining alive_;      // positions in reached_
  struct Step {
    int32_t giver;  // a giver line
    int32_t held;   // the receiver line it held, by which it was reached
  };
  std::vector<Step> path_;
};

}  // namespace frostle

#endif  // FROSTLE_PAIRING_MATCHING_H_
