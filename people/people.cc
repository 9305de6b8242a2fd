// SPDX-License-Identifier: MIT
#include "people/people.h"

#include <algorithm>
#include <functional>

namespace frostle {
namespace {

size_t HashOf(std::string_view name) {
  return std::hash<std::string_view>()(name);
}

// The table's size for n names: at most three quarters full, which keeps
// searches short (one or two entries on average).
size_t TableSize(size_t n) { return n + n / 3 + 2; }

// Bytes of People's vectors for n names: there are at most n people.
size_t VectorBytes(size_t n) {
  return sizeof(int32_t) * (3 * n + 1) + sizeof(NameRef) * n;
}

}  // namespace

People::People(const SenderList& senders, MemoryBudget& budget)
    : senders_(senders),
      charged_(budget, VectorBytes(static_cast<size_t>(senders.size()))),
      table_(TableSize(static_cast<size_t>(senders.size())), budget) {
  const size_t n = static_cast<size_t>(senders.size());
  // Room for every line a person of its own, as charged: the tables never
  // grow by copying.
  person_at_.reserve(n);
  first_.reserve(n);
  start_.reserve(n + 1);
  // The table is read at random: each name's entry is asked for kAhead
  // names before it is needed.
  constexpr size_t kAhead = 16;
  NameRef refs[kAhead];
  size_t hashes[kAhead];
  size_t at = 0;
  for (const NameRef ref : senders) {
    if (at >= kAhead) Add(refs[at % kAhead], hashes[at % kAhead]);
    refs[at % kAhead] = ref;
    hashes[at % kAhead] = HashOf(senders.Name(ref));
    table_.Prefetch(hashes[at % kAhead]);
    ++at;
  }
  for (size_t k = at > kAhead ? at - kAhead : 0; k < at; ++k) {
    Add(refs[k % kAhead], hashes[k % kAhead]);
  }
  // Counts to starts, then each position into its person's range.
  int32_t sum = 0;
  for (int32_t& entry : start_) sum += std::exchange(entry, sum);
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

void People::Add(NameRef ref, size_t hash) {
  uint64_t& entry = EntryFor(senders_.Name(ref), ref.fingerprint(), hash);
  if (entry == 0) {
    first_.push_back(ref);
    start_.push_back(0);  // counts lines until the end
    entry = uint64_t{ref.fingerprint()} << 32 | first_.size();
  }
  const int32_t person = static_cast<int32_t>(uint32_t(entry)) - 1;
  person_at_.push_back(person);
  ++start_[person];
}

uint64_t& People::EntryFor(std::string_view name, uint32_t fingerprint,
                           size_t hash) {
  return table_.Find(hash, [&](uint64_t entry) {
    return entry == 0 || (entry >> 32 == fingerprint &&
                          senders_.Name(first_[uint32_t(entry) - 1]) == name);
  });
}

std::optional<int32_t> People::Find(std::string_view name) const {
  const uint32_t fingerprint = NameRef(0, FingerprintOf(name)).fingerprint();
  const uint64_t entry =
      const_cast<People*>(this)->EntryFor(name, fingerprint, HashOf(name));
  if (entry == 0) return std::nullopt;
  return static_cast<int32_t>(uint32_t(entry)) - 1;
}

void People::FindAll(std::span<const std::string_view> names,
                     std::optional<int32_t>* persons) const {
  constexpr size_t kMost = 256;
  size_t hashes[kMost];
  for (size_t start = 0; start < names.size(); start += kMost) {
    const size_t end = std::min(names.size(), start + kMost);
    // The table entries first, then the first names they point to, then
    // those names' bytes: each read waits for the one before.
    for (size_t k = start; k < end; ++k) {
      hashes[k - start] = HashOf(names[k]);
      table_.Prefetch(hashes[k - start]);
    }
    for (size_t k = start; k < end; ++k) {
      const uint64_t entry = table_.Home(hashes[k - start]);
      if (entry != 0) __builtin_prefetch(&first_[uint32_t(entry) - 1]);
    }
    for (size_t k = start; k < end; ++k) {
      const uint64_t entry = table_.Home(hashes[k - start]);
      if (entry != 0)
        __builtin_prefetch(senders_.Bytes(first_[uint32_t(entry) - 1]));
    }
    for (size_t k = start; k < end; ++k) {
      const uint32_t fingerprint =
          NameRef(0, FingerprintOf(names[k])).fingerprint();
      const uint64_t entry = const_cast<People*>(this)->EntryFor(
          names[k], fingerprint, hashes[k - start]);
      persons[k] = entry == 0 ? std::nullopt
                              : std::optional<int32_t>(uint32_t(entry) - 1);
    }
  }
}

}  // namespace frostle
