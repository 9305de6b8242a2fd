// SPDX-License-Identifier: MIT
#include "cli/people.h"

#include <bit>
#include <functional>

namespace frostle {
namespace {

size_t HashOf(std::string_view name) {
  return std::hash<std::string_view>()(name);
}

// The table's size for n names: a power of two, at most half full.
size_t TableSize(size_t n) { return std::bit_ceil(2 * n + 2); }

}  // namespace

People::People(const SenderList& senders, MemoryBudget& budget)
    : senders_(senders), budget_(budget) {
  const size_t n = static_cast<size_t>(senders.size());
  // There are at most n people: charge for that many.
  charged_ = sizeof(int32_t) * (3 * n + 1) + sizeof(NameRef) * n +
             sizeof(uint32_t) * TableSize(n);
  budget_.Charge(charged_);
  person_at_.reserve(n);
  table_.assign(TableSize(n), 0);
  std::vector<int32_t>& count = start_;  // counts first, then starts
  for (const NameRef ref : senders) {
    const std::string_view name = senders.Name(ref);
    uint32_t& slot = SlotFor(name, ref.fingerprint(), HashOf(name));
    if (slot == 0) {
      first_.push_back(ref);
      count.push_back(0);
      slot = static_cast<uint32_t>(first_.size());
    }
    person_at_.push_back(static_cast<int32_t>(slot) - 1);
    ++count[slot - 1];
  }
  // Counts to starts, then each position into its person's range.
  int32_t sum = 0;
  for (int32_t& entry : count) sum += std::exchange(entry, sum);
  start_.push_back(sum);
  positions_.resize(n);
  for (int32_t i = 0; i < static_cast<int32_t>(n); ++i) {
    positions_[start_[person_at_[i]]++] = i;
  }
  for (size_t person = start_.size() - 1; person > 0; --person) {
    start_[person] = start_[person - 1];
  }
  start_[0] = 0;
}

uint32_t& People::SlotFor(std::string_view name, uint32_t fingerprint,
                          size_t hash) {
  const size_t mask = table_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    uint32_t& slot = table_[at];
    if (slot == 0) return slot;
    const NameRef other = first_[slot - 1];
    if (other.fingerprint() == NameRef(0, fingerprint).fingerprint() &&
        senders_.Name(other) == name) {
      return slot;
    }
  }
}

std::optional<int32_t> People::Find(std::string_view name) const {
  const uint32_t slot = SlotFor(name, FingerprintOf(name), HashOf(name));
  if (slot == 0) return std::nullopt;
  return static_cast<int32_t>(slot) - 1;
}

}  // namespace frostle
