// SPDX-License-Identifier: MIT
#include "pairing/dense_chain.h"

#include <algorithm>
#include <utility>

#include "draw/random_source.h"

namespace frostle {

bool KeepsMove(int64_t more) {
  // Past this many, the chance is nil.
  constexpr int64_t kMostWeighed = 15;
  return more <= 0 ||
         (more <= kMostWeighed && RandomBelow(1 << (2 * more)) == 0);
}

namespace {

// Moves drawn ahead of the one made.
constexpr uint64_t kAhead = 32;

// Exchanges tried for each line of a random start that breaks the pairing,
// and rounds over them.
constexpr int kRepairTries = 64;
constexpr int kRepairRounds = 8;

}  // namespace

size_t DenseChain::BytesFor(size_t lines) {
  // The slots, a copy of them, and the broken ones.
  return 3 * sizeof(Slot) * lines;
}

DenseChain::DenseChain(const Exclusions& exclusions, const LinePairing& pairing,
                       std::span<const int32_t> lines, MemoryBudget& budget)
    : exclusions_(exclusions), budget_(budget), lines_(lines) {
  const People& people = exclusions.people();
  slots_.reserve(lines.size());
  for (int32_t line : lines) {
    const int32_t receiver = pairing.receiver_of[line];
    slots_.push_back({people.At(line), receiver, people.At(receiver)});
  }
  if (exclusions.no_mutual()) Tally();
}

// Counts the pairs of people of the slots afresh.
void DenseChain::Tally() {
  counts_.reset();
  counts_.emplace(slots_.size(), budget_);
  mutual_pairs_ = 0;
  for (int32_t at = 0; at < int32_t(slots_.size()); ++at) Count(&at, 1, 1);
}

void DenseChain::Count(const int32_t* at, int count, int32_t delta) {
  PairCounts& counts = *counts_;
  for (int k = 0; k < count; ++k) {
    const Slot& slot = slots_[at[k]];
    const int32_t before = counts.Get(slot.giver, slot.receiver);
    counts.Add(slot.giver, slot.receiver, delta);
    if (slot.giver != slot.receiver && (before == 0) != (before + delta == 0) &&
        counts.Get(slot.receiver, slot.giver) > 0) {
      mutual_pairs_ += before == 0 ? 1 : -1;
    }
  }
}

bool DenseChain::Breaks(int32_t at) const {
  const Slot& slot = slots_[at];
  return !exclusions_.Allowed(slot.giver, slot.receiver) ||
         (counts_ && counts_->Get(slot.receiver, slot.giver) > 0);
}

// Each slot of at takes the receiver of the next, steps times over.
void DenseChain::Turn(const int32_t* at, int count, int steps) {
  if (counts_) Count(at, count, -1);
  for (int step = 0; step < steps; ++step) {
    const Slot first = slots_[at[0]];
    for (int k = 0; k + 1 < count; ++k) {
      slots_[at[k]].line = slots_[at[k + 1]].line;
      slots_[at[k]].receiver = slots_[at[k + 1]].receiver;
    }
    slots_[at[count - 1]].line = first.line;
    slots_[at[count - 1]].receiver = first.receiver;
  }
  if (counts_) Count(at, count, 1);
}

// Each slot of at takes the receiver of the next, the last the first's,
// when every new pair may be made and, if strict, none gives back.
bool DenseChain::Rotate(const int32_t* at, int count, bool strict) {
  for (int k = 0; k < count; ++k) {
    const Slot& next = slots_[at[(k + 1) % count]];
    if (!exclusions_.Allowed(slots_[at[k]].giver, next.receiver)) return false;
  }
  Turn(at, count, 1);
  if (!strict || !counts_) return true;
  for (int k = 0; k < count; ++k) {
    if (Breaks(at[k])) {
      Turn(at, count, count - 1);  // back
      return false;
    }
  }
  return true;
}

// A move of the chain: with --no-mutual, one that makes k more pairs of
// people giving to each other is kept with chance 1/4^k.
void DenseChain::Move(const int32_t* at, int count) {
  const int64_t before = mutual_pairs_;
  if (!Rotate(at, count, /*strict=*/false)) return;
  if (!KeepsMove(mutual_pairs_ - before)) Turn(at, count, count - 1);
}

bool DenseChain::Scramble() {
  const std::vector<Slot> before = slots_;
  for (size_t k = slots_.size(); k > 1; --k) {
    Slot& a = slots_[k - 1];
    Slot& b = slots_[RandomBelow(int32_t(k))];
    std::swap(a.line, b.line);
    std::swap(a.receiver, b.receiver);
  }
  if (counts_) Tally();
  if (Repair()) return true;
  slots_ = before;
  if (counts_) Tally();
  return false;
}

// Swaps each slot that breaks the pairing with random others until it
// does not, going over them again while that helps.
bool DenseChain::Repair() {
  const int32_t size = static_cast<int32_t>(slots_.size());
  std::vector<int32_t> broken;
  for (int32_t at = 0; at < size; ++at) {
    if (Breaks(at)) broken.push_back(at);
  }
  for (int round = 0; round < kRepairRounds && !broken.empty(); ++round) {
    for (int32_t at : broken) {
      for (int tried = 0; tried < kRepairTries && Breaks(at); ++tried) {
        const int32_t two[] = {at, RandomBelow(size)};
        if (two[0] != two[1]) Rotate(two, 2, /*strict=*/true);
      }
    }
    broken.clear();
    for (int32_t at = 0; at < size; ++at) {
      if (Breaks(at)) broken.push_back(at);
    }
  }
  return broken.empty();
}

bool DenseChain::Run(uint64_t moves) {
  const std::vector<Slot> start = counts_ ? slots_ : std::vector<Slot>();
  for (int round = 0; round == 0 || (mutual_pairs_ > 0 && round < kMostRounds);
       ++round) {
    RunOnce(moves);
  }
  if (mutual_pairs_ == 0) return true;
  slots_ = start;
  Tally();
  return false;
}

// Makes moves moves, each drawn kAhead moves before it is made.
void DenseChain::RunOnce(uint64_t moves) {
  const int32_t size = static_cast<int32_t>(slots_.size());
  struct Plan {
    int count;
    int32_t at[3];
  } plans[kAhead];
  const auto plan = [&](uint64_t move) {
    Plan& next = plans[move % kAhead];
    next.count = RandomBelow(3) < 2 ? 2 : 3;
    for (int k = 0; k < next.count; ++k) {
      next.at[k] = RandomBelow(size);
      __builtin_prefetch(&slots_[next.at[k]], 1);
    }
  };
  for (uint64_t move = 0; move < std::min(kAhead, moves); ++move) plan(move);
  for (uint64_t move = 0; move < moves; ++move) {
    const Plan now = plans[move % kAhead];
    if (move + kAhead < moves) plan(move + kAhead);
    const int32_t* at = now.at;
    if (at[0] == at[1] ||
        (now.count == 3 && (at[2] == at[0] || at[2] == at[1]))) {
      continue;
    }
    Move(at, now.count);
  }
}

void DenseChain::WriteTo(LinePairing& pairing) const {
  for (size_t k = 0; k < slots_.size(); ++k) {
    pairing.Pair(lines_[k], slots_[k].line);
  }
}

}  // namespace frostle
