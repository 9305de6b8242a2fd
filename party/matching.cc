// SPDX-License-Identifier: MIT
#include "party/matching.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace frostle {
namespace {

constexpr uint64_t kEmpty = ~uint64_t{0};

// How many receivers a giver is offered before the search takes over.
constexpr int kGreedyTries = 8;

uint64_t Pair(int32_t giver, int32_t receiver) {
  return uint64_t(uint32_t(giver)) << 32 | uint32_t(receiver);
}

}  // namespace

PairCounts::PairCounts(size_t pairs)
    : keys_(std::bit_ceil(2 * pairs + 2), kEmpty), counts_(keys_.size()) {}

size_t PairCounts::BytesFor(size_t pairs) {
  return std::bit_ceil(2 * pairs + 2) * (sizeof(uint64_t) + sizeof(int32_t));
}

size_t PairCounts::Home(uint64_t pair) const {
  return (pair * 0x9E3779B97F4A7C15u) >> 20 & (keys_.size() - 1);
}

size_t PairCounts::SlotOf(uint64_t pair) const {
  const size_t mask = keys_.size() - 1;
  size_t at = Home(pair);
  while (keys_[at] != pair && keys_[at] != kEmpty) at = (at + 1) & mask;
  return at;
}

int32_t PairCounts::Get(int32_t giver, int32_t receiver) const {
  const size_t at = SlotOf(Pair(giver, receiver));
  return keys_[at] == kEmpty ? 0 : counts_[at];
}

void PairCounts::Add(int32_t giver, int32_t receiver, int32_t delta) {
  size_t hole = SlotOf(Pair(giver, receiver));
  keys_[hole] = Pair(giver, receiver);
  if ((counts_[hole] += delta) != 0) return;
  // A pair no longer drawn leaves the table, so that it never fills: each
  // later pair of its run that may, moves back into the hole.
  const size_t mask = keys_.size() - 1;
  for (size_t at = (hole + 1) & mask; keys_[at] != kEmpty;
       at = (at + 1) & mask) {
    if (((at - Home(keys_[at])) & mask) >= ((at - hole) & mask)) {
      keys_[hole] = keys_[at];
      counts_[hole] = counts_[at];
      hole = at;
    }
  }
  keys_[hole] = kEmpty;
  counts_[hole] = 0;
}

size_t Matching::BytesFor(size_t n, size_t people) {
  // Four tables here, and the search's four and its marks.
  return sizeof(int32_t) * (8 * n + 1 + people);
}

Matching::Matching(const Exclusions& exclusions, std::vector<int32_t> order)
    : exclusions_(exclusions),
      n_(static_cast<int32_t>(order.size())),
      order_(std::move(order)),
      receiver_of_(n_, kNone),
      giver_of_(n_, kNone),
      next_free_(n_ + 1) {
  for (int32_t label = 0; label <= n_; ++label) next_free_[label] = label;
}

int32_t Matching::NextFree(int32_t label) {
  int32_t root = label;
  while (next_free_[root] != root) root = next_free_[root];
  while (next_free_[label] != root) {
    label = std::exchange(next_free_[label], root);
  }
  return root;
}

void Matching::MatchGreedily() {
  for (int32_t label = 0; label < n_; ++label) {
    const int32_t giver = order_[label];
    int32_t free = NextFree(label + 1 == n_ ? 0 : label + 1);
    for (int tries = 0; tries < kGreedyTries; ++tries) {
      if (free == n_) free = NextFree(0);
      if (free == n_) return;
      const int32_t receiver = order_[free];
      if (exclusions_.Allowed(Person(giver), Person(receiver))) {
        receiver_of_[giver] = receiver;
        giver_of_[receiver] = giver;
        next_free_[free] = free + 1;
        break;
      }
      free = NextFree(free + 1);
    }
  }
}

bool Matching::MatchAll(std::vector<int32_t>* group,
                        std::vector<int32_t>* reach) {
  MatchGreedily();
  for (int32_t label = 0; label < n_; ++label) {
    const int32_t giver = order_[label];
    if (receiver_of_[giver] == kNone && !Augment(giver, group, reach)) {
      return false;
    }
  }
  return true;
}

// A search from root along alternating lines: to any receiver root's person
// may give to, from a taken receiver to its giver, and so on, until a free
// receiver turns up. All lines of a person may give to the same people, so
// each person is searched from once; each receiver is reached once, from
// the list of those not yet reached.
bool Matching::Augment(int32_t root, std::vector<int32_t>* group,
                       std::vector<int32_t>* reach) {
  std::vector<int32_t> unreached(order_);
  std::vector<int32_t> from(n_, kNone);  // by receiver: the giver
  std::vector<char> searched(exclusions_.people().size(), 0);
  std::vector<int32_t> queue{root};
  std::vector<int32_t> reached;
  searched[Person(root)] = 1;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t giver = queue[head];
    for (size_t k = 0; k < unreached.size();) {
      const int32_t receiver = unreached[k];
      if (!exclusions_.Allowed(Person(giver), Person(receiver))) {
        ++k;
        continue;
      }
      unreached[k] = unreached.back();
      unreached.pop_back();
      from[receiver] = giver;
      reached.push_back(receiver);
      const int32_t next = giver_of_[receiver];
      if (next == kNone) {
        // Shift every receiver on the path to the giver before it.
        for (int32_t at = receiver;;) {
          const int32_t by = from[at];
          const int32_t had = std::exchange(receiver_of_[by], at);
          giver_of_[at] = by;
          if (by == root) return true;
          at = had;
        }
      }
      if (!searched[Person(next)]) {
        searched[Person(next)] = 1;
        queue.push_back(next);
      }
    }
  }
  for (int32_t giver : queue) group->push_back(Person(giver));
  for (int32_t receiver : reached) reach->push_back(Person(receiver));
  return false;
}

// True when everyone stands on one line and nobody's receiver gives back
// to them: then there is nothing to count.
bool Matching::NoneGivesBack() const {
  const People& people = exclusions_.people();
  if (people.size() != n_) return false;
  for (int32_t giver = 0; giver < n_; ++giver) {
    if (receiver_of_[receiver_of_[giver]] == giver) return false;
  }
  return true;
}

bool Matching::Repair(MemoryBudget& budget) {
  if (NoneGivesBack()) return true;
  const Charged table(budget, PairCounts::BytesFor(n_));
  PairCounts counts(n_);
  for (int32_t giver = 0; giver < n_; ++giver) {
    counts.Add(Person(giver), Person(receiver_of_[giver]), 1);
  }
  for (int32_t label = 0; label < n_; ++label) {
    const int32_t giver = order_[label];
    while (counts.Get(Person(receiver_of_[giver]), Person(giver)) > 0) {
      if (!RepairOne(label, counts)) return false;
    }
  }
  return true;
}

// Gives the receiver of the giver at label, which gives back, to a later
// giver, and that giver's receiver to it, when the four are different
// people, both may and no new pair gives back.
bool Matching::RepairOne(int32_t label, PairCounts& counts) {
  const int32_t giver = order_[label];
  const int32_t p = Person(giver), q = Person(receiver_of_[giver]);
  for (int32_t step = 1; step < n_; ++step) {
    const int32_t other = order_[(label + step) % n_];
    const int32_t r = Person(other), s = Person(receiver_of_[other]);
    if (r == p || r == q || s == p || s == q) continue;
    if (!exclusions_.Allowed(p, s) || !exclusions_.Allowed(r, q)) continue;
    if (counts.Get(s, p) > 0 || counts.Get(q, r) > 0) continue;
    counts.Add(p, q, -1);
    counts.Add(r, s, -1);
    counts.Add(p, s, 1);
    counts.Add(r, q, 1);
    std::swap(receiver_of_[giver], receiver_of_[other]);
    giver_of_[receiver_of_[giver]] = giver;
    giver_of_[receiver_of_[other]] = other;
    return true;
  }
  return false;
}

MutualFreeSearch::MutualFreeSearch(const Exclusions& exclusions,
                                   std::vector<int32_t> ranks)
    : exclusions_(exclusions),
      people_(exclusions.people()),
      ranks_(std::move(ranks)),
      counts_(0) {
  for (int32_t person = 0; person < people_.size(); ++person) {
    givers_.insert(givers_.end(), people_.Count(person), person);
    left_.push_back(people_.Count(person));
  }
  chosen_.assign(givers_.size(), 0);
  counts_ = PairCounts(givers_.size());
}

bool MutualFreeSearch::Run() {
  const size_t steps = givers_.size();
  // The lines of one person take receivers in rank order, so that no
  // arrangement is tried twice.
  const auto first_rank = [&](size_t step) {
    return step > 0 && givers_[step] == givers_[step - 1] ? chosen_[step - 1]
                                                          : 0;
  };
  size_t step = 0;
  for (size_t from = 0; step < steps;) {
    if (Pick(step, from)) {
      ++step;
      if (step < steps) from = first_rank(step);
      continue;
    }
    if (step == 0) return false;
    --step;
    Take(step, chosen_[step], -1);
    from = chosen_[step] + 1;
  }
  std::vector<int32_t> next(people_.size(), 0);
  receiver_of_.assign(steps, Matching::kNone);
  for (size_t at = 0, k = 0; at < steps; ++at) {
    k = at > 0 && givers_[at] == givers_[at - 1] ? k + 1 : 0;
    const int32_t q = ranks_[chosen_[at]];
    receiver_of_[people_.Positions(givers_[at])[k]] =
        people_.Positions(q)[next[q]++];
  }
  return true;
}

bool MutualFreeSearch::Pick(size_t step, size_t from) {
  const int32_t p = givers_[step];
  for (size_t rank = from; rank < ranks_.size(); ++rank) {
    const int32_t q = ranks_[rank];
    if (left_[q] == 0 || !exclusions_.Allowed(p, q) || counts_.Get(q, p) > 0) {
      continue;
    }
    Take(step, static_cast<int32_t>(rank), 1);
    if (Feasible(step + 1)) return true;
    Take(step, static_cast<int32_t>(rank), -1);
  }
  return false;
}

// True when every person still to give has someone left to give to.
bool MutualFreeSearch::Feasible(size_t step) const {
  for (int32_t last = -1; step < givers_.size(); ++step) {
    const int32_t p = givers_[step];
    if (std::exchange(last, p) == p) continue;
    bool any = false;
    for (int32_t q = 0; q < people_.size() && !any; ++q) {
      any = left_[q] > 0 && exclusions_.Allowed(p, q) && counts_.Get(q, p) == 0;
    }
    if (!any) return false;
  }
  return true;
}

void MutualFreeSearch::Take(size_t step, int32_t rank, int32_t delta) {
  const int32_t q = ranks_[rank];
  left_[q] -= delta;
  counts_.Add(givers_[step], q, delta);
  chosen_[step] = rank;
}

}  // namespace frostle
