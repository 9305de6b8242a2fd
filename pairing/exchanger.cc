// SPDX-License-Identifier: MIT
#include "pairing/exchanger.h"

namespace frostle {

// Changes a pairing in place by passing receivers round among a few lines, and uses such moves to
// mend lines that break the rules. Rotate makes a move through Turn and undoes it with TurnBack if
// someone would then give back to their giver. Where people may have several lines, a table of
// counts by person mirrors the pairing, so receivers must change through these methods or the
// counts go stale. Untangle drives it with random lines until rounds stop helping.
size_t Exchanger::BytesFor() { return sizeof(int32_t) * 64; }

Exchanger::Exchanger(const Exclusions& exclusions, LinePairing& pairing,
                     std::span<const int32_t> lines, MemoryBudget& budget)
    : exclusions_(exclusions), people_(exclusions.people()), pairing_(pairing) {
  // With as many people as lines, each person has one line, and GivesBack can look up the
  // receiver's own receiver. Counts are needed only when a person may give back from another line.
  if (!exclusions.no_mutual() ||
      size_t(people_.size()) == pairing.receiver_of.size()) {
    return;
  }
  counts_.emplace(lines.size(), budget);
  Count(lines, 1);
}

// Adds delta to the count of each giver's pair.
void Exchanger::Count(std::span<const int32_t> givers, int32_t delta) {
  for (int32_t giver : givers) {
    counts_->Add(PersonOf(giver), PersonOf(pairing_.receiver_of[giver]),
                 delta);
  }
}

bool Exchanger::GivesBack(int32_t giver) const {
  const int32_t receiver = pairing_.receiver_of[giver];
  if (!counts_) return pairing_.receiver_of[receiver] == giver;
  return counts_->Get(PersonOf(receiver), PersonOf(giver)) > 0;
}

bool Exchanger::AnyGivesBack(std::span<const int32_t> givers) const {
  for (int32_t giver : givers) {
    if (GivesBack(giver)) return true;
  }
  return false;
}

bool Exchanger::Breaks(int32_t giver) const {
  return !exclusions_.Allowed(PersonOf(giver),
                              PersonOf(pairing_.receiver_of[giver])) ||
         (exclusions_.no_mutual() && GivesBack(giver));
}

bool Exchanger::Rotate(std::span<const int32_t> givers) {
  if (!Turn(givers)) return false;
  // Checked after the turn, since two of the new pairs may give back to each other, which the old
  // pairing would not show.
  if (!exclusions_.no_mutual() || !AnyGivesBack(givers)) return true;
  TurnBack(givers);
  return false;
}

bool Exchanger::Turn(std::span<const int32_t> givers) {
  const size_t k = givers.size();
  // All new pairs are checked before anything changes, so a refusal leaves the pairing as it was.
  for (size_t i = 0; i < k; ++i) {
    const int32_t taken = pairing_.receiver_of[givers[(i + 1) % k]];
    if (!exclusions_.Allowed(PersonOf(givers[i]), PersonOf(taken))) {
      return false;
    }
  }
  // Pair overwrites receiver_of, so the old receivers are set aside first. Givers holding x, y, z
  // end with y, z, x.
  held_.clear();
  for (int32_t giver : givers) held_.push_back(pairing_.receiver_of[giver]);
  const bool counted = counts_.has_value();
  // Count reads the pairing as it stands, so the old pairs must be taken off before the change and
  // the new ones added after it.
  if (counted) Count(givers, -1);
  for (size_t i = 0; i < k; ++i) pairing_.Pair(givers[i], held_[(i + 1) % k]);
  if (counted) Count(givers, 1);
  return true;
}

void Exchanger::TurnBack(std::span<const int32_t> givers) {
  const size_t k = givers.size();
  held_.clear();
  for (int32_t giver : givers) held_.push_back(pairing_.receiver_of[giver]);
  const bool counted = counts_.has_value();
  if (counted) Count(givers, -1);
  for (size_t i = 0; i < k; ++i)
    pairing_.Pair(givers[i], held_[(i + k - 1) % k]);
  if (counted) Count(givers, 1);
}

std::vector<int32_t> Untangle(Exchanger& exchanger,
                              std::span<const int32_t> lines, int tries,
                              Mt19937& random, SearchBudget& budget) {
  std::vector<int32_t> tangled;
  for (int32_t line : lines) {
    if (exchanger.Breaks(line)) tangled.push_back(line);
  }
  const auto any = [&] {
    // Scales a 32-bit number to an index below lines.size() without a division: with 10 lines,
    // 2^31 gives 5.
    return lines[(uint64_t{random()} * lines.size()) >> 32];
  };
  // Starting one above the count lets the first round run. After that a round must lower it: 5, 3,
  // 3 stops with three lines still tangled.
  for (size_t before = tangled.size() + 1; tangled.size() < before;) {
    before = tangled.size();
    // The most tries a round can take are paid for in advance. When the budget refuses, the lines
    // still tangled are returned.
    if (!budget.Spend(uint64_t(tries) * tangled.size())) break;
    for (int32_t line : tangled) {
      for (int tried = 0; tried < tries && exchanger.Breaks(line); ++tried) {
        const int32_t other = any(), third = any();
        if (other == line) continue;
        const int32_t three[] = {line, other, third};
        // Even tries swap two lines and odd ones turn three, unless the third repeats one of the
        // others, as Rotate needs distinct givers.
        const bool swap = tried % 2 == 0 || third == line || third == other;
        exchanger.Rotate(std::span(three, swap ? 2 : 3));
      }
    }
    // An exchange may have tangled a line met earlier: count them again.
    tangled.clear();
    for (int32_t line : lines) {
      if (exchanger.Breaks(line)) tangled.push_back(line);
    }
  }
  return tangled;
}

}  // namespace frostle
