// SPDX-License-Identifier: MIT
#include "party/update_repair.h"

#include <algorithm>
#include <tuple>

#include "draw/random_source.h"

namespace frostle {
namespace {

// Bytes that the tables of a repair of n lines take, roughly.
size_t BytesFor(size_t n, bool no_mutual) {
  return sizeof(int32_t) * 10 * n + sizeof(int32_t) * 4 * n +
         (no_mutual ? 2 * PairCounts::BytesFor(n) : 0);
}

// Reorders items by a pass of RandomSource exchanges, as the draw does.
template <typename T>
void Shuffle(std::vector<T>& items) {
  const int32_t count = static_cast<int32_t>(items.size());
  for (int32_t i = 0; i < count; ++i) {
    std::swap(items[i], items[RandomBelow(count)]);
  }
}

}  // namespace

// had holds a person for each giver, whereas prefer and receiver_of hold positions. charged_ is
// declared before receiver_of_, so it reads the parameter's size before the move empties it.
UpdateRepair::UpdateRepair(const Exclusions& exclusions,
                           std::vector<int32_t> receiver_of,
                           std::vector<int32_t> had,
                           std::vector<int32_t> prefer, std::vector<bool> fresh,
                           MemoryBudget& budget, int64_t most_steps)
    : exclusions_(exclusions),
      charged_(budget, BytesFor(receiver_of.size(), exclusions.no_mutual())),
      most_steps_(most_steps),
      receiver_of_(std::move(receiver_of)),
      had_(std::move(had)),
      prefer_(std::move(prefer)),
      fresh_(std::move(fresh)) {
  const int32_t n = static_cast<int32_t>(receiver_of_.size());
  std::vector<bool> taken(n);
  for (int32_t giver = 0; giver < n; ++giver) {
    if (receiver_of_[giver] == kFree) {
      must_.push_back(giver);
    } else {
      kept_.push_back(giver);
      taken[receiver_of_[giver]] = true;
    }
  }
  MakeGroups(taken);
  changing_.assign(n, false);
  taken_by_.assign(n, kFree);
  if (exclusions_.no_mutual()) {
    kept_counts_.emplace(n);
    new_counts_.emplace(n);
    // What is kept counts against new pairs until a takeover removes it from the table.
    for (int32_t giver : kept_) {
      kept_counts_->Add(Person(giver), Person(receiver_of_[giver]), 1);
    }
  }
}

void UpdateRepair::MakeGroups(const std::vector<bool>& taken) {
  const int32_t n = static_cast<int32_t>(taken.size());
  std::vector<std::tuple<int32_t, bool, int32_t>> slots;
  std::vector<int32_t> fresh_lines(exclusions_.people().size());
  for (int32_t slot = 0; slot < n; ++slot) {
    if (!taken[slot]) slots.emplace_back(Person(slot), fresh_[slot], slot);
    if (fresh_[slot]) ++fresh_lines[Person(slot)];
  }
  for (int32_t person = 0; person < exclusions_.people().size(); ++person) {
    // Only a person all of whose lines are fresh is new: 2 fresh lines of 2 add 2, but 1 of 2 adds
    // nothing.
    if (fresh_lines[person] == exclusions_.people().Count(person)) {
      new_people_lines_ += fresh_lines[person];
    }
  }
  // Sorting brings the slots of one person and freshness together, so comparing with the last
  // group is enough. Free slots 4 and 7 of one person, with only 7 fresh, make two groups.
  std::sort(slots.begin(), slots.end());
  for (const auto& [person, fresh_slot, slot] : slots) {
    if (groups_.empty() || groups_.back().person != person ||
        groups_.back().fresh != fresh_slot) {
      groups_.push_back({person, fresh_slot, {}, 0});
    }
    groups_.back().slots.push_back(slot);
    ++groups_.back().left;
  }
}

UpdateRepair::Result UpdateRepair::Run() {
  if (must_.empty()) return Result::kFound;
  // Must come before the tables below, which hold indexes into the shuffled groups_.
  Shuffle(groups_);
  group_of_slot_.assign(receiver_of_.size(), -1);
  free_group_.assign(exclusions_.people().size(), -1);
  for (int32_t group = 0; group < static_cast<int32_t>(groups_.size());
       ++group) {
    for (int32_t slot : groups_[group].slots) group_of_slot_[slot] = group;
    if (!groups_[group].fresh) free_group_[groups_[group].person] = group;
  }
  if (Search(true)) return Result::kFound;
  if (steps_ > most_steps_) return Result::kTooLong;
  // The looser search differs only where there are new people. steps_ carries over from the first
  // search, so both share one limit.
  if (new_people_lines_ > 0 && Search(false)) return Result::kFound;
  return steps_ > most_steps_ ? Result::kTooLong : Result::kNone;
}

bool UpdateRepair::Search(bool newcomers_from_before) {
  newcomers_from_before_ = newcomers_from_before;
  const int32_t sure = static_cast<int32_t>(
      std::count_if(must_.begin(), must_.end(),
                    [this](int32_t giver) { return Sure(giver); }));
  // Whoever gives to someone new changes.
  bound_ = newcomers_from_before ? std::max(sure, new_people_lines_) : sure;
  // The bound rises by one after each failure, so the first solution changes the fewest givers
  // this search allows. With sure = 1 and three lines of new people, the strict search starts at
  // 3.
  for (; bound_ <= static_cast<int32_t>(receiver_of_.size()); ++bound_) {
    // Set before solving: if the steps run out here, the smaller bounds are already ruled out for
    // this search.
    least_changes_ = bound_;
    if (bound_ > sure && !shuffled_) {
      Shuffle(kept_);
      shuffled_ = true;
    }
    if (Solve()) return true;
    if (steps_ > most_steps_) return false;
  }
  return false;
}

// Backtracks over line_ without recursion: depth is the giver being placed, and each takeover
// makes line_ longer. A failure restores all search state but steps_, so that the next bound
// starts afresh.
bool UpdateRepair::Solve() {
  line_ = must_;
  for (int32_t giver : line_) changing_[giver] = true;
  choices_.assign(line_.size(), Choice());
  changes_ = 0;
  sure_left_ = static_cast<int32_t>(
      std::count_if(must_.begin(), must_.end(),
                    [this](int32_t giver) { return Sure(giver); }));
  size_t depth = 0;
  for (;;) {
    if (depth == line_.size() && KeepsNoMutual()) {
      // receiver_of_ is written only now, because ChangesOf(), Fits() and takeovers read the old
      // receivers during the search.
      for (size_t d = 0; d < line_.size(); ++d) {
        receiver_of_[line_[d]] = choices_[d].slot;
      }
      return true;
    }
    if (depth < line_.size() && TryOffer(depth)) {
      ++depth;
      if (choices_.size() < line_.size()) choices_.resize(line_.size());
      // A new depth starts from the first offer, whatever was tried there under an earlier choice.
      if (depth < line_.size()) choices_[depth] = Choice();
      continue;
    }
    if (depth == 0 || steps_ > most_steps_) break;
    // The choice there keeps its offer, so TryOffer() goes on with the next one.
    --depth;
  }
  // Deepest first, as Undo() needs; a depth that holds no slot is passed over.
  for (size_t d = depth + 1; d-- > 0;) Undo(d);
  for (int32_t giver : must_) changing_[giver] = false;
  return false;
}

bool UpdateRepair::TryOffer(size_t depth) {
  // Gives back the last offer taken at this depth before the next is weighed.
  Undo(depth);
  Choice& choice = choices_[depth];
  const int32_t giver = line_[depth];
  const int32_t groups = static_cast<int32_t>(groups_.size());
  // A giver taken over prefers to give to whoever took over: a newcomer
  // taking over a receiver goes between that receiver and their giver.
  const int32_t prefer =
      prefer_[giver] != kFree ? prefer_[giver] : taken_by_[giver];
  // taken_by_ holds the taker's position, which as a slot is a line of the same person. If a
  // newcomer at position 9 took over, the group of slot 9 comes first. A slot that is not free has
  // group -1, so nothing is preferred.
  const int32_t preferred = prefer == kFree ? -1 : group_of_slot_[prefer];
  // Changes made and sure to come, without this giver's.
  const int32_t base = changes_ + sure_left_ - (Sure(giver) ? 1 : 0);
  // Offers: -1 the preferred group, then the groups, then the receivers of
  // the kept givers, whom a takeover changes.
  const int32_t least = base + (Sure(giver) ? 1 : 0);
  // A takeover costs at least one more change: with least = 3 and bound_ = 3, only the free groups
  // are offered.
  const int32_t offers =
      groups + (least + 1 <= bound_ ? int32_t(kept_.size()) : 0);
  while (++choice.offer < offers) {
    const int32_t at = choice.offer;
    // The preferred group was tried as offer -1 and is skipped at its own index.
    if (at == -1 ? preferred < 0 : at == preferred) continue;
    if (++steps_ > most_steps_) return false;
    if (at < groups) {
      Group& group = groups_[at == -1 ? preferred : at];
      const int32_t changes = ChangesOf(giver, group.person);
      if (group.left == 0 || base + changes > bound_ ||
          !Fits(giver, group.person, group.fresh, base + changes)) {
        continue;
      }
      choice.group = at == -1 ? preferred : at;
      // The slots of a group are interchangeable, so one try per group covers them all. Those
      // below left are the free ones.
      choice.slot = group.slots[--group.left];
      choice.changes = changes;
    } else {
      const int32_t kept = kept_[at - groups];
      if (changing_[kept]) continue;
      const int32_t person = Person(receiver_of_[kept]);
      // A free receiver of the same person serves as well, changing less.
      const int32_t free = free_group_[person];
      if (free >= 0 && groups_[free].left > 0) continue;
      // The 1 is for the kept giver, whose change is paid for here; ChangesOf() then returns 0
      // when its own turn comes.
      const int32_t changes = ChangesOf(giver, person) + 1;
      if (base + changes > bound_ ||
          !Fits(giver, person, false, base + changes)) {
        continue;
      }
      choice.slot = receiver_of_[kept];
      choice.took_over = true;
      choice.changes = changes;
      changing_[kept] = true;
      taken_by_[kept] = giver;
      // Solve() reaches the kept giver later, since it is done only when depth meets the end of
      // line_.
      line_.push_back(kept);
      if (kept_counts_) kept_counts_->Add(Person(kept), person, -1);
    }
    changes_ += choice.changes;
    // This giver's change is now in changes_, so it must leave the forecast or it would be counted
    // twice.
    if (Sure(giver)) --sure_left_;
    if (new_counts_) new_counts_->Add(Person(giver), Person(choice.slot), 1);
    return true;
  }
  return false;
}

int32_t UpdateRepair::ChangesOf(int32_t giver, int32_t person) const {
  // A giver taken over was counted then; a newcomer never counts.
  if (receiver_of_[giver] != kFree || fresh_[giver]) return 0;
  // Getting back the person it had is no change, even through another of that person's lines.
  return person == had_[giver] ? 0 : 1;
}

bool UpdateRepair::Fits(int32_t giver, int32_t person, bool fresh_slot,
                        int32_t changes) const {
  const int32_t from = Person(giver);
  if (!exclusions_.Allowed(from, person)) return false;
  if (newcomers_from_before_ && fresh_slot && fresh_[giver]) return false;
  // A giver taken over takes someone else, or it need not have changed.
  if (receiver_of_[giver] != kFree && person == Person(receiver_of_[giver])) {
    return false;
  }
  if (!new_counts_) return true;
  // Two new choices may not give to each other. A clash with a kept giver is let through below
  // while the bound has room for another change, as a later takeover may remove it.
  if (new_counts_->Get(person, from) > 0) return false;
  // Given to by a kept giver, who changes only if taken over.
  return changes + 1 <= bound_ || kept_counts_->Get(person, from) == 0;
}

// Reverses TryOffer() and must run from the deepest choice up: only then is the last giver in
// line_ the one that this choice took over, and the slot at left the one it used.
void UpdateRepair::Undo(size_t depth) {
  Choice& choice = choices_[depth];
  if (choice.slot < 0) return;
  const int32_t giver = line_[depth];
  const int32_t person = Person(choice.slot);
  if (new_counts_) new_counts_->Add(Person(giver), person, -1);
  if (choice.took_over) {
    const int32_t kept = line_.back();
    line_.pop_back();
    changing_[kept] = false;
    taken_by_[kept] = kFree;
    if (kept_counts_) kept_counts_->Add(Person(kept), person, 1);
  } else {
    ++groups_[choice.group].left;
  }
  changes_ -= choice.changes;
  if (Sure(giver)) ++sure_left_;
  // Clears all but the offer, from which the search at this depth goes on.
  choice = Choice{choice.offer};
}

// Settles the clashes that Fits() let through. If Ann now gives to Bo and Bo still keeps Ann, the
// kept count from Bo to Ann is 1 and the solution is refused.
bool UpdateRepair::KeepsNoMutual() const {
  if (!kept_counts_) return true;
  for (size_t d = 0; d < line_.size(); ++d) {
    if (kept_counts_->Get(Person(choices_[d].slot), Person(line_[d])) > 0) {
      return false;
    }
  }
  return true;
}

}  // namespace frostle
