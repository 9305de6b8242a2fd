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

UpdateRepair::UpdateRepair(const Exclusions& exclusions,
                           std::vector<int32_t> receiver_of,
                           std::vector<int32_t> prefer, std::vector<bool> fresh,
                           MemoryBudget& budget)
    : exclusions_(exclusions),
      charged_(budget, BytesFor(receiver_of.size(), exclusions.no_mutual())),
      receiver_of_(std::move(receiver_of)),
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
  std::vector<std::tuple<int32_t, bool, int32_t>> slots;
  for (int32_t slot = 0; slot < n; ++slot) {
    if (!taken[slot]) slots.emplace_back(Person(slot), fresh_[slot], slot);
  }
  std::sort(slots.begin(), slots.end());
  for (const auto& [person, fresh_slot, slot] : slots) {
    if (groups_.empty() || groups_.back().person != person ||
        groups_.back().fresh != fresh_slot) {
      groups_.push_back({person, fresh_slot, {}, 0});
    }
    groups_.back().slots.push_back(slot);
    ++groups_.back().left;
  }
  changing_.assign(n, false);
  if (exclusions_.no_mutual()) {
    kept_counts_.emplace(n);
    new_counts_.emplace(n);
    for (int32_t giver : kept_) {
      kept_counts_->Add(Person(giver), Person(receiver_of_[giver]), 1);
    }
  }
}

UpdateRepair::Result UpdateRepair::Run() {
  if (must_.empty()) return Result::kFound;
  Shuffle(groups_);
  group_of_slot_.assign(receiver_of_.size(), -1);
  free_group_.assign(exclusions_.people().size(), -1);
  for (int32_t group = 0; group < static_cast<int32_t>(groups_.size());
       ++group) {
    for (int32_t slot : groups_[group].slots) group_of_slot_[slot] = group;
    if (!groups_[group].fresh) free_group_[groups_[group].person] = group;
  }
  if (Search(true)) return Result::kFound;
  if (steps_ > kMostSteps) return Result::kTooLong;
  const bool newcomers =
      std::any_of(must_.begin(), must_.end(),
                  [this](int32_t giver) { return fresh_[giver]; });
  if (newcomers && Search(false)) return Result::kFound;
  return steps_ > kMostSteps ? Result::kTooLong : Result::kNone;
}

bool UpdateRepair::Search(bool newcomers_from_before) {
  int32_t fresh = 0, from_before = 0;
  for (int32_t giver : must_) ++(fresh_[giver] ? fresh : from_before);
  // Each newcomer's giver is one from before: that many must change.
  int32_t k = newcomers_from_before ? std::max(0, fresh - from_before) : 0;
  for (; k <= static_cast<int32_t>(kept_.size()); ++k) {
    least_changes_ = from_before + k;
    if (k > 0 && !shuffled_) {
      Shuffle(kept_);
      shuffled_ = true;
    }
    if (Solve(k, newcomers_from_before)) return true;
    if (steps_ > kMostSteps) return false;
  }
  return false;
}

bool UpdateRepair::Solve(int32_t most_takeovers, bool newcomers_from_before) {
  line_ = must_;
  for (int32_t giver : line_) changing_[giver] = true;
  choices_.assign(line_.size(), Choice());
  size_t depth = 0;
  bool found = false;
  for (;;) {
    if (depth == line_.size() && KeepsNoMutual()) {
      found = true;
      break;
    }
    if (depth < line_.size() &&
        TryOffer(depth, most_takeovers, newcomers_from_before)) {
      ++depth;
      if (choices_.size() < line_.size()) choices_.resize(line_.size());
      if (depth < line_.size()) choices_[depth] = Choice();
      continue;
    }
    if (depth == 0 || steps_ > kMostSteps) break;
    --depth;
  }
  if (found) {
    for (size_t d = 0; d < line_.size(); ++d) {
      receiver_of_[line_[d]] = choices_[d].slot;
    }
    return true;
  }
  for (size_t d = depth + 1; d-- > 0;) Undo(d);
  for (int32_t giver : must_) changing_[giver] = false;
  return false;
}

bool UpdateRepair::TryOffer(size_t depth, int32_t most_takeovers,
                            bool newcomers_from_before) {
  Undo(depth);
  Choice& choice = choices_[depth];
  const int32_t giver = line_[depth];
  const int32_t groups = static_cast<int32_t>(groups_.size());
  const int32_t preferred =
      prefer_[giver] == kFree ? -1 : group_of_slot_[prefer_[giver]];
  const int32_t offers =
      groups + (takeovers_ < most_takeovers ? int32_t(kept_.size()) : 0);
  // Offers: -1 the preferred group, then the groups, then the receivers of
  // the kept givers.
  while (++choice.offer < offers) {
    const int32_t at = choice.offer;
    if (at == -1 ? preferred < 0 : at == preferred) continue;
    if (++steps_ > kMostSteps) return false;
    if (at < groups) {
      Group& group = groups_[at == -1 ? preferred : at];
      if (group.left == 0 ||
          !Fits(giver, group.person, group.fresh, takeovers_ < most_takeovers,
                newcomers_from_before)) {
        continue;
      }
      choice.group = at == -1 ? preferred : at;
      choice.slot = group.slots[--group.left];
    } else {
      const int32_t kept = kept_[at - groups];
      if (changing_[kept]) continue;
      const int32_t person = Person(receiver_of_[kept]);
      // A free receiver of the same person serves as well, changing less.
      const int32_t free = free_group_[person];
      if (free >= 0 && groups_[free].left > 0) continue;
      if (!Fits(giver, person, false, takeovers_ + 1 < most_takeovers,
                newcomers_from_before)) {
        continue;
      }
      choice.slot = receiver_of_[kept];
      choice.took_over = true;
      changing_[kept] = true;
      line_.push_back(kept);
      ++takeovers_;
      if (kept_counts_) kept_counts_->Add(Person(kept), person, -1);
    }
    if (new_counts_) new_counts_->Add(Person(giver), Person(choice.slot), 1);
    return true;
  }
  return false;
}

bool UpdateRepair::Fits(int32_t giver, int32_t person, bool fresh_slot,
                        bool more_takeovers, bool newcomers_from_before) const {
  const int32_t from = Person(giver);
  if (!exclusions_.Allowed(from, person)) return false;
  if (newcomers_from_before && fresh_slot && fresh_[giver]) return false;
  // A kept giver made to change takes someone else, or it need not change.
  if (receiver_of_[giver] != kFree && person == Person(receiver_of_[giver])) {
    return false;
  }
  if (!new_counts_) return true;
  if (new_counts_->Get(person, from) > 0) return false;
  // Given to by a kept giver, who can only change through a takeover.
  return more_takeovers || kept_counts_->Get(person, from) == 0;
}

void UpdateRepair::Undo(size_t depth) {
  Choice& choice = choices_[depth];
  if (choice.slot < 0) return;
  const int32_t person = Person(choice.slot);
  if (new_counts_) new_counts_->Add(Person(line_[depth]), person, -1);
  if (choice.took_over) {
    const int32_t kept = line_.back();
    line_.pop_back();
    changing_[kept] = false;
    --takeovers_;
    if (kept_counts_) kept_counts_->Add(Person(kept), person, 1);
  } else {
    ++groups_[choice.group].left;
  }
  choice.slot = -1;
  choice.group = -1;
  choice.took_over = false;
}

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
