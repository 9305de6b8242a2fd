// SPDX-License-Identifier: MIT
#include "pairing/update_repair.h"

#include <algorithm>
#include <span>
#include <utility>

#include "draw/random_source.h"

namespace frostle {
namespace {

// Bytes that the tables of a repair of n lines take, roughly, beyond its
// PairCounts, which charge themselves.
size_t BytesFor(size_t n) { return sizeof(int32_t) * 14 * n; }

// Reorders items by a pass of RandomSource exchanges, as the draw does.
template <typename T>
void Shuffle(std::vector<T>& items) {
  // Each item costs one RandomBelow draw, so a list of n uses n of them and an empty one none.
  // Adding or dropping a draw here shifts every later choice made from the same seed.
  const int32_t count = static_cast<int32_t>(items.size());
  for (int32_t i = 0; i < count; ++i) {
    std::swap(items[i], items[RandomBelow(count)]);
  }
}

}  // namespace

// Members are initialised in the order the class declares them, so charged_ reads
// receiver_of.size() before receiver_of_ moves from it. It must stay declared ahead of
// receiver_of_.
UpdateRepair::UpdateRepair(const Exclusions& exclusions,
                           std::vector<int32_t> receiver_of,
                           std::vector<int32_t> had,
                           std::vector<int32_t> prefer, std::vector<bool> fresh,
                           MemoryBudget& budget, int64_t most_steps)
    : exclusions_(exclusions),
      charged_(budget, BytesFor(receiver_of.size())),
      most_steps_(most_steps),
      receiver_of_(std::move(receiver_of)),
      had_(std::move(had)),
      prefer_(std::move(prefer)),
      fresh_(std::move(fresh)) {
  const int32_t n = static_cast<int32_t>(receiver_of_.size());
  // By position, true where a kept giver holds that receiver; MakeGroups() treats the rest as
  // free.
  std::vector<bool> taken(n);
  for (int32_t giver = 0; giver < n; ++giver) {
    if (receiver_of_[giver] == kFree) {
      must_.push_back(giver);
    } else {
      kept_.push_back(giver);
      taken[receiver_of_[giver]] = true;
    }
  }
  // Newcomers first: they may take fewer receivers than the others.
  std::stable_partition(must_.begin(), must_.end(),
                        [this](int32_t giver) { return fresh_[giver]; });
  MakeGroups(taken);
  least_ = LeastChanges(budget);
  changing_.assign(n, false);
  taken_by_.assign(n, kFree);
  // Only kept pairs go in here, as those in must_ have no receiver yet. Without the rule both
  // tables stay unset, and the search tests for that before using them.
  if (exclusions_.no_mutual()) {
    kept_counts_.emplace(n, budget);
    new_counts_.emplace(n, budget);
    for (int32_t giver : kept_) {
      kept_counts_->Add(Person(giver), Person(receiver_of_[giver]), 1);
    }
  }
}

void UpdateRepair::MakeGroups(const std::vector<bool>& taken) {
  const int32_t n = static_cast<int32_t>(taken.size());
  const People& people = exclusions_.people();
  std::vector<std::pair<int32_t, int32_t>> slots;  // person, position
  from_before_.resize(people.size());
  // Sorting by person and then position brings a person's free lines together, so one pass makes
  // one group for each. Free positions 1 and 4 of person 2 and 3 of person 0 become groups {0,
  // [3]} and {2, [1, 4]}.
  for (int32_t slot = 0; slot < n; ++slot) {
    if (!taken[slot]) slots.emplace_back(Person(slot), slot);
    if (!fresh_[slot]) ++from_before_[Person(slot)];
  }
  // Someone with no line from before adds all their lines, so a new name on two lines adds 2. A
  // newcomer line of someone who was here before adds nothing.
  for (int32_t person = 0; person < people.size(); ++person) {
    if (from_before_[person] == 0) new_people_lines_ += people.Count(person);
  }
  std::sort(slots.begin(), slots.end());
  for (const auto& [person, slot] : slots) {
    if (groups_.empty() || groups_.back().person != person) {
      groups_.push_back({person, {}, 0});
    }
    groups_.back().slots.push_back(slot);
    ++groups_.back().left;
  }
  fresh_givers_.assign(people.size(), 0);
}

int32_t UpdateRepair::LeastChanges(MemoryBudget& budget) const {
  const int32_t n = static_cast<int32_t>(receiver_of_.size());
  int32_t least = 0;
  // The pairs from before that may stay, as far as each alone goes.
  std::optional<PairCounts> pairs;
  if (exclusions_.no_mutual()) pairs.emplace(n, budget);
  const auto may_stay = [this](int32_t giver) {
    return !fresh_[giver] && had_[giver] != kFree &&
           exclusions_.Allowed(Person(giver), had_[giver]);
  };
  for (int32_t giver = 0; giver < n; ++giver) {
    // A newcomer had no receiver to lose and adds nothing; any other giver who cannot stay adds
    // one.
    if (!may_stay(giver)) {
      if (!fresh_[giver]) ++least;
    } else if (pairs) {
      pairs->Add(Person(giver), had_[giver], 1);
    }
  }
  if (!pairs) return least;
  // Of two people who gave to each other, one gives to someone else now.
  for (int32_t giver = 0; giver < n; ++giver) {
    // Clearing both directions keeps the second of the two from counting again. If Anna gave to
    // Bert on 2 lines and Bert to Anna on 1, min(2, 1) adds 1 at the first of these lines, and the
    // others then find 0.
    if (!may_stay(giver)) continue;
    const int32_t from = Person(giver), to = had_[giver];
    const int32_t there = pairs->Get(from, to), back = pairs->Get(to, from);
    least += std::min(there, back);
    if (there > 0) pairs->Add(from, to, -there);
    if (back > 0) pairs->Add(to, from, -back);
  }
  return least;
}

UpdateRepair::Result UpdateRepair::Run() {
  // With no one to place, the kept pairs are the whole pairing, and the constructor requires them
  // to keep the rules.
  if (must_.empty()) return Result::kFound;
  // Must come before the loop below: group_of_slot_, free_group_ and both shelves hold indexes
  // into groups_, which a later reordering would make point at other people.
  Shuffle(groups_);
  group_of_slot_.assign(receiver_of_.size(), -1);
  free_group_.assign(exclusions_.people().size(), -1);
  all_ = Shelf(groups_.size());
  for_newcomers_ = Shelf(groups_.size());
  for (int32_t group = 0; group < static_cast<int32_t>(groups_.size());
       ++group) {
    for (int32_t slot : groups_[group].slots) group_of_slot_[slot] = group;
    free_group_[groups_[group].person] = group;
    all_.Add(group);
    if (from_before_[groups_[group].person] > 0) for_newcomers_.Add(group);
  }
  if (Search(true)) return Result::kFound;
  // steps_ runs on through both searches, so most_steps_ bounds them together. A first search cut
  // short has not shown that its rule fails, so the looser one is not tried.
  if (steps_ > most_steps_) return Result::kTooLong;
  const bool newcomers =
      std::any_of(must_.begin(), must_.end(),
                  [this](int32_t giver) { return fresh_[giver]; });
  if (newcomers && Search(false)) return Result::kFound;
  return steps_ > most_steps_ ? Result::kTooLong : Result::kNone;
}

bool UpdateRepair::Search(bool newcomers_from_before) {
  newcomers_from_before_ = newcomers_from_before;
  // Whoever gives to someone new changes.
  bound_ = newcomers_from_before ? std::max(least_, new_people_lines_) : least_;
  // No update can change more givers than there are lines, so past that bound the rule in force
  // has no pairing.
  for (; bound_ <= static_cast<int32_t>(receiver_of_.size()); ++bound_) {
    // Kept for least_changes(): when the steps run out here, the bounds below this one have
    // already failed under this rule.
    least_changes_ = bound_;
    // Shuffled once, so later bounds and the second search go through the kept givers in the same
    // order.
    if (!shuffled_) {
      Shuffle(kept_);
      shuffled_ = true;
    }
    if (Solve()) return true;
    if (steps_ > most_steps_) return false;
  }
  return false;
}

// A depth-first search without recursion: line_[d] is the giver at depth d and choices_[d] what it
// took. Take() may lengthen line_ while the search goes down, and Undo() shortens it again on the
// way back.
bool UpdateRepair::Solve() {
  line_ = must_;
  for (int32_t giver : line_) changing_[giver] = true;
  choices_.assign(line_.size(), Choice());
  released_.clear();
  changes_ = 0;
  sure_left_ = static_cast<int32_t>(
      std::count_if(must_.begin(), must_.end(),
                    [this](int32_t giver) { return Sure(giver); }));
  size_t depth = 0;
  for (;;) {
    // Only now is receiver_of_ written. Until here it still holds the old receivers of givers
    // taken over or released, which TryOffer(), ChangesOf() and Fits() read.
    if (depth == line_.size()) {
      for (size_t d = 0; d < line_.size(); ++d) {
        receiver_of_[line_[d]] = choices_[d].slot;
      }
      return true;
    }
    if (TryOffer(depth)) {
      ++depth;
      if (choices_.size() < line_.size()) choices_.resize(line_.size());
      // A fresh Choice makes the next giver start from its first offer. On stepping back the
      // choice is kept instead, so that giver goes on with the offer after its last.
      if (depth < line_.size()) choices_[depth] = Choice();
      continue;
    }
    if (depth == 0 || steps_ > most_steps_) break;
    --depth;
  }
  // Undone from the deepest up, as Shelf::Put() needs the last group taken off to go back first.
  // The next bound then starts from untouched shelves and counts.
  for (size_t d = depth + 1; d-- > 0;) Undo(d);
  for (int32_t giver : must_) changing_[giver] = false;
  return false;
}

bool UpdateRepair::TryOffer(size_t depth) {
  Undo(depth);
  Choice& choice = choices_[depth];
  const int32_t giver = line_[depth];
  // A newcomer is offered only the people whom givers from before gave to.
  const bool newcomer = newcomers_from_before_ && fresh_[giver];
  const Shelf& shelf = newcomer ? for_newcomers_ : all_;
  const int32_t groups = shelf.size();
  const int32_t released = static_cast<int32_t>(released_.size());
  // A giver taken over prefers to give to whoever took over: a newcomer
  // taking over a receiver goes between that receiver and their giver.
  const int32_t prefer =
      prefer_[giver] != kFree ? prefer_[giver] : taken_by_[giver];
  const int32_t preferred = prefer == kFree ? -1 : group_of_slot_[prefer];
  // Changes made and sure to come, without this giver's.
  const int32_t base = changes_ + sure_left_ - (Sure(giver) ? 1 : 0);
  // Offers: -1 the preferred group, then the groups, the receivers of
  // givers released, and those of kept givers, whom taking over changes.
  // Each depth starts its groups and kept givers at its own place, so that
  // givers in turn do not all try first what those before them took.
  const int32_t kept_givers =
      base + (Sure(giver) ? 1 : 0) + 1 <= bound_ ? int32_t(kept_.size()) : 0;
  // The count holds for the whole loop, since a Take() that returns false has changed nothing.
  const int32_t offers = groups + released + kept_givers;
  // Visits each of count places once, starting depth places on: at depth 2 with 5 groups, at = 0
  // to 4 gives 2, 3, 4, 0, 1.
  const auto turn = [depth](int32_t at, int32_t count) {
    return static_cast<int32_t>((static_cast<size_t>(at) + depth) % count);
  };
  while (++choice.offer < offers) {
    const int32_t at = choice.offer;
    // offer starts at -2, so the first round is -1; with no preferred group it is passed over
    // without costing a step.
    if (at == -1 && preferred < 0) continue;
    if (++steps_ > most_steps_) return false;
    Choice offer{at};
    if (at < groups) {
      // The preferred group does not come from the shelf, so it may be one that for_newcomers_
      // leaves out; Fits() then refuses it to a newcomer.
      offer.group = at == -1 ? preferred : shelf[turn(at, groups)];
      const Group& group = groups_[offer.group];
      if ((at >= 0 && offer.group == preferred) || group.left == 0) continue;
      offer.slot = group.slots[group.left - 1];
    } else if (at < groups + released) {
      offer.released_slot = at - groups;
      const Released& from = released_[offer.released_slot];
      if (from.taken) continue;
      offer.slot = receiver_of_[from.giver];
    } else {
      const int32_t kept = kept_[turn(at - groups - released, kept_givers)];
      // While a line of that person is free, taking it makes the same pair without changing
      // another giver.
      if (changing_[kept] || AnyFree(Person(receiver_of_[kept]))) continue;
      offer.slot = receiver_of_[kept];
      offer.took_over = kept;
    }
    if (Take(depth, offer, base)) return true;
  }
  return false;
}

bool UpdateRepair::AnyFree(int32_t person) const {
  const int32_t group = free_group_[person];
  if (group >= 0 && groups_[group].left > 0) return true;
  return std::any_of(
      released_.begin(), released_.end(), [&](const Released& from) {
        return !from.taken && Person(receiver_of_[from.giver]) == person;
      });
}

bool UpdateRepair::Take(size_t depth, Choice offer, int32_t base) {
  const int32_t giver = line_[depth];
  const int32_t from = Person(giver), to = Person(offer.slot);
  // With --no-mutual, the kept givers from to to from must change.
  const int32_t conflicts = kept_counts_ ? kept_counts_->Get(to, from) : 0;
  // Counts the giver's own change, the giver taken over and each pair that would be mutual. One
  // who gets a new name, takes over a receiver and meets two kept lines giving back adds 1 + 1 + 2
  // = 4.
  offer.changes = ChangesOf(giver, to) + (offer.took_over != kFree) + conflicts;
  // Both tests come before anything is altered, so a refused offer needs no undoing.
  if (base + offer.changes > bound_ || !Fits(giver, to)) return false;
  // An emptied group leaves the shelves, and its places there are noted so that Undo() can restore
  // their order exactly.
  if (offer.group >= 0 && --groups_[offer.group].left == 0) {
    if (for_newcomers_.Has(offer.group)) {
      offer.newcomer_shelf_at = for_newcomers_.Remove(offer.group);
    }
    offer.shelf_at = all_.Remove(offer.group);
  }
  if (offer.released_slot >= 0) released_[offer.released_slot].taken = true;
  if (offer.took_over != kFree) {
    changing_[offer.took_over] = true;
    taken_by_[offer.took_over] = giver;
    line_.push_back(offer.took_over);
    // The pair is no longer kept, so it must not count as a conflict for givers placed later.
    if (kept_counts_) kept_counts_->Add(Person(offer.took_over), to, -1);
  }
  for (int32_t kept : conflicts > 0 ? exclusions_.people().Positions(to)
                                    : std::span<const int32_t>()) {
    if (changing_[kept] || Person(receiver_of_[kept]) != from) continue;
    changing_[kept] = true;
    line_.push_back(kept);
    released_.push_back({kept, false});
    kept_counts_->Add(to, from, -1);
    ++offer.released;
  }
  changes_ += offer.changes;
  // The change of a sure giver passes from sure_left_ to changes_, so their sum does not count it
  // twice.
  if (Sure(giver)) --sure_left_;
  if (fresh_[giver]) ++fresh_givers_[to];
  if (new_counts_) new_counts_->Add(from, to, 1);
  choices_[depth] = offer;
  return true;
}

int32_t UpdateRepair::ChangesOf(int32_t giver, int32_t person) const {
  // A giver taken over or released was counted then; newcomers never are.
  if (receiver_of_[giver] != kFree || fresh_[giver]) return 0;
  return person == had_[giver] ? 0 : 1;
}

bool UpdateRepair::Fits(int32_t giver, int32_t person) const {
  const int32_t from = Person(giver);
  if (!exclusions_.Allowed(from, person)) return false;
  // Newcomers give to a person no more often than givers from before did.
  if (newcomers_from_before_ && fresh_[giver] &&
      fresh_givers_[person] == from_before_[person]) {
    return false;
  }
  // A giver made to change takes someone else, or it need not have.
  if (receiver_of_[giver] != kFree && person == Person(receiver_of_[giver])) {
    return false;
  }
  // Only pairs taken in this search refuse here; Take() deals with a kept pair in the other
  // direction by making its giver change.
  return !new_counts_ || new_counts_->Get(person, from) == 0;
}

void UpdateRepair::Undo(size_t depth) {
  Choice& choice = choices_[depth];
  if (choice.slot < 0) return;
  const int32_t giver = line_[depth];
  const int32_t from = Person(giver), to = Person(choice.slot);
  // Released givers joined line_ after the one taken over, so they must come off first for each
  // pop_back() to remove the right one.
  for (; choice.released > 0; --choice.released) {
    changing_[line_.back()] = false;
    line_.pop_back();
    released_.pop_back();
    kept_counts_->Add(to, from, 1);
  }
  if (choice.took_over != kFree) {
    changing_[choice.took_over] = false;
    taken_by_[choice.took_over] = kFree;
    line_.pop_back();
    if (kept_counts_) kept_counts_->Add(Person(choice.took_over), to, 1);
  }
  if (choice.released_slot >= 0) released_[choice.released_slot].taken = false;
  // A count of 0 before the increment means that this choice emptied the group, and only then did
  // it leave the shelves.
  if (choice.group >= 0 && groups_[choice.group].left++ == 0) {
    all_.Put(choice.group, choice.shelf_at);
    if (choice.newcomer_shelf_at >= 0) {
      for_newcomers_.Put(choice.group, choice.newcomer_shelf_at);
    }
  }
  changes_ -= choice.changes;
  if (Sure(giver)) ++sure_left_;
  if (fresh_[giver]) --fresh_givers_[to];
  if (new_counts_) new_counts_->Add(from, to, -1);
  // Keeps just the offer number, from which TryOffer() goes on, and clears slot so that a second
  // Undo() does nothing.
  choice = Choice{choice.offer};
}

}  // namespace frostle
