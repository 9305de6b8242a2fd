// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_MATCHING_H_
#define FROSTLE_PARTY_MATCHING_H_

#include <cstdint>
#include <vector>

#include "party/exclusions.h"
#include "party/memory_budget.h"

namespace frostle {

// Bytes charged to a budget for as long as this lives.
class Charged {
 public:
  Charged(MemoryBudget& budget, size_t bytes) : budget_(budget), bytes_(bytes) {
    budget_.Charge(bytes_);
  }
  Charged(const Charged&) = delete;
  Charged& operator=(const Charged&) = delete;
  ~Charged() { budget_.Release(bytes_); }

 private:
  MemoryBudget& budget_;
  size_t bytes_;
};

// How many times each giver gives to each receiver (two people): a flat
// open-addressing table of the pairs drawn at least once.
class PairCounts {
 public:
  // Room for up to pairs pairs drawn at once.
  explicit PairCounts(size_t pairs);

  // Bytes that room for pairs takes.
  static size_t BytesFor(size_t pairs);

  int32_t Get(int32_t giver, int32_t receiver) const;
  void Add(int32_t giver, int32_t receiver, int32_t delta);

 private:
  size_t Home(uint64_t pair) const;
  size_t SlotOf(uint64_t pair) const;

  std::vector<uint64_t> keys_;
  std::vector<int32_t> counts_;
};

// A perfect matching of the lines as givers to the lines as receivers (by
// sender position) in which every giver may give to its receiver.
class Matching {
 public:
  static constexpr int32_t kNone = -1;

  // Bytes that the tables of a matching of n lines and people take.
  static size_t BytesFor(size_t n, size_t people);

  // order: the positions in the order that givers are served, each then
  // first offered the receiver after it in that order.
  Matching(const Exclusions& exclusions, std::vector<int32_t> order);

  // Matches every giver; false when a giver cannot be, and then group and
  // reach hold the people its search reached as givers and as receivers:
  // group stands on more lines than reach.
  bool MatchAll(std::vector<int32_t>* group, std::vector<int32_t>* reach);

  // With --no-mutual: exchanges receivers until no two people give to
  // each other; false when that sticks. Charges its table to budget.
  bool Repair(MemoryBudget& budget);

  // The receiver of each giver.
  const std::vector<int32_t>& receiver_of() const { return receiver_of_; }

 private:
  void MatchGreedily();
  bool Augment(int32_t root, std::vector<int32_t>* group,
               std::vector<int32_t>* reach);
  bool NoneGivesBack() const;
  bool RepairOne(int32_t label, PairCounts& counts);
  int32_t NextFree(int32_t label);
  int32_t Person(int32_t position) const {
    return exclusions_.people().At(position);
  }

  const Exclusions& exclusions_;
  const int32_t n_;
  std::vector<int32_t> order_;        // by label: a position
  std::vector<int32_t> receiver_of_;  // by giver position
  std::vector<int32_t> giver_of_;     // by receiver position
  std::vector<int32_t> next_free_;    // by label: union-find to a free one
};

// The exhaustive search of --no-mutual: the people give in turn, each
// taking receivers in the order of ranks, pruned as soon as some giver
// left has no receiver left. Finds a pairing whenever one exists.
class MutualFreeSearch {
 public:
  // ranks: every person once, in the order to try them as receivers.
  MutualFreeSearch(const Exclusions& exclusions, std::vector<int32_t> ranks);

  // True when a pairing exists; receiver_of() then holds it.
  bool Run();

  // The receiver (a sender position) of each giver position.
  const std::vector<int32_t>& receiver_of() const { return receiver_of_; }

 private:
  bool Pick(size_t step, size_t from);
  bool Feasible(size_t step) const;
  void Take(size_t step, int32_t rank, int32_t delta);

  const Exclusions& exclusions_;
  const People& people_;
  std::vector<int32_t> ranks_;
  std::vector<int32_t> givers_;  // by step: the person giving
  std::vector<int32_t> chosen_;  // by step: the rank of the receiver
  std::vector<int32_t> left_;    // by person: lines still to receive
  PairCounts counts_;
  std::vector<int32_t> receiver_of_;
};

}  // namespace frostle

#endif  // FROSTLE_PARTY_MATCHING_H_
