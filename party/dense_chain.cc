// SPDX-License-Identifier: MIT
#include "party/dense_chain.h"

#include <utility>

#include "draw/random_source.h"

namespace frostle {
namespace {

// Moves drawn ahead of the one made.
constexpr uint64_t kAhead = 16;

// Exchanges tried for each line of a random start that breaks the pairing,
// and rounds over them.
constexpr int kRepairTries = 64;
// A slot that stays broken through one round gets another once the others have moved, up to 8 * 64
// = 512 tries in all.
constexpr int kRepairRounds = 8;

}  // namespace

size_t DenseChain::BytesFor(size_t lines, bool no_mutual) {
  // Three Slots for each line in all, so 100 lines take 300, plus the pair counts when mutual
  // pairs are ruled out.
  return sizeof(Slot) * lines + (no_mutual ? PairCounts::BytesFor(lines) : 0) +
         2 * sizeof(Slot) * lines;  // Scramble's copy and its conflicts
}

DenseChain::DenseChain(const Exclusions& exclusions, const LinePairing& pairing,
                       std::span<const int32_t> lines)
    : exclusions_(exclusions), lines_(lines) {
  const People& people = exclusions.people();
  slots_.reserve(lines.size());
  for (int32_t line : lines) {
    const int32_t receiver = pairing.receiver_of[line];
    slots_.push_back({people.At(line), receiver, people.At(receiver)});
  }
  // counts_ holds one table or none, and an empty counts_ is how the other methods know that
  // mutual pairs are allowed.
  if (!exclusions.no_mutual()) return;
  counts_.emplace_back(lines.size());
  for (const Slot& slot : slots_) counts_[0].Add(slot.giver, slot.receiver, 1);
}

void DenseChain::Count(const int32_t* at, int count, int32_t delta) {
  for (int k = 0; k < count; ++k) {
    counts_[0].Add(slots_[at[k]].giver, slots_[at[k]].receiver, delta);
  }
}

bool DenseChain::Breaks(int32_t at) const {
  const Slot& slot = slots_[at];
  return !exclusions_.Allowed(slot.giver, slot.receiver) ||
         (!counts_.empty() && counts_[0].Get(slot.receiver, slot.giver) > 0);
}

// Each slot of at takes the receiver of the next, the last the first's,
// when every new pair may be made and none gives back.
bool DenseChain::Rotate(const int32_t* at, int count) {
  // Tests the new pairs before anything moves, so a refusal here leaves the slots as they were.
  // With three slots receiving X, Y, Z, the pairs tested are those with Y, Z, X.
  for (int k = 0; k < count; ++k) {
    const Slot& next = slots_[at[(k + 1) % count]];
    if (!exclusions_.Allowed(slots_[at[k]].giver, next.receiver)) return false;
  }
  const auto turn = [&](int steps) {
    // The old pairs leave the table before the slots change and the new ones enter afterwards;
    // otherwise the wrong pairs would be subtracted.
    if (!counts_.empty()) Count(at, count, -1);
    for (int step = 0; step < steps; ++step) {
      const Slot first = slots_[at[0]];
      for (int k = 0; k + 1 < count; ++k) {
        slots_[at[k]].line = slots_[at[k + 1]].line;
        slots_[at[k]].receiver = slots_[at[k + 1]].receiver;
      }
      slots_[at[count - 1]].line = first.line;
      slots_[at[count - 1]].receiver = first.receiver;
    }
    if (!counts_.empty()) Count(at, count, 1);
  };
  turn(1);
  if (counts_.empty()) return true;
  // Looked at after the move, because the new pairs may be the reverse of one another as well as
  // of pairs elsewhere.
  for (int k = 0; k < count; ++k) {
    if (Breaks(at[k])) {
      // count turns in all bring each receiver home: one more for two slots, two more for three.
      turn(count - 1);  // back
      return false;
    }
  }
  return true;
}

bool DenseChain::Scramble() {
  const std::vector<Slot> before = slots_;
  // Only line and receiver move, always together; the giver stays, so slot k still belongs to the
  // k-th line.
  for (size_t k = slots_.size(); k > 1; --k) {
    Slot& a = slots_[k - 1];
    Slot& b = slots_[RandomBelow(int32_t(k))];
    std::swap(a.line, b.line);
    std::swap(a.receiver, b.receiver);
  }
  if (!counts_.empty()) {
    counts_[0] = PairCounts(slots_.size());
    for (const Slot& slot : slots_) {
      counts_[0].Add(slot.giver, slot.receiver, 1);
    }
  }
  if (Repair()) return true;
  // A failed start puts back the old pairing and recounts its pairs, so the chain can go on from
  // where it was.
  slots_ = before;
  if (!counts_.empty()) {
    counts_[0] = PairCounts(slots_.size());
    for (const Slot& slot : slots_) {
      counts_[0].Add(slot.giver, slot.receiver, 1);
    }
  }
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
        // A refused rotation leaves both slots alone, so its result is not needed; the loop tests
        // Breaks() again anyway.
        if (two[0] != two[1]) Rotate(two, 2);
      }
    }
    // Looked for anew, since a swap can also mend a slot other than the one it was tried for.
    broken.clear();
    for (int32_t at = 0; at < size; ++at) {
      if (Breaks(at)) broken.push_back(at);
    }
  }
  return broken.empty();
}

void DenseChain::Run(uint64_t moves) {
  const int32_t size = static_cast<int32_t>(slots_.size());
  struct Plan {
    int count;
    int32_t at[3];
  } plans[kAhead];
  const auto plan = [&](uint64_t move) {
    Plan& next = plans[move % kAhead];
    // Of the draws 0, 1 and 2, the first two give a swap and the last a turn of three: two moves
    // in three are swaps.
    next.count = RandomBelow(3) < 2 ? 2 : 3;
    for (int k = 0; k < next.count; ++k) {
      next.at[k] = RandomBelow(size);
      __builtin_prefetch(&slots_[next.at[k]], 1);
    }
  };
  for (uint64_t move = 0; move < std::min(kAhead, moves); ++move) plan(move);
  for (uint64_t move = 0; move < moves; ++move) {
    // Must be a copy: planning move + 16 writes to the same entry, as 3 and 19 both fall on 3 with
    // 16 plans.
    const Plan now = plans[move % kAhead];
    if (move + kAhead < moves) plan(move + kAhead);
    const int32_t* at = now.at;
    // A slot drawn twice makes no proper rotation, so nothing moves, yet the move is used up, as
    // is one that Rotate() refuses.
    if (at[0] == at[1] ||
        (now.count == 3 && (at[2] == at[0] || at[2] == at[1]))) {
      continue;
    }
    Rotate(at, now.count);
  }
}

void DenseChain::WriteTo(LinePairing& pairing) const {
  for (size_t k = 0; k < slots_.size(); ++k) {
    pairing.Pair(lines_[k], slots_[k].line);
  }
}

}  // namespace frostle
