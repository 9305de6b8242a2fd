// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PEOPLE_PEOPLE_H_
#define FROSTLE_PEOPLE_PEOPLE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "people/memory_budget.h"
#include "people/open_table.h"

namespace frostle {

// The people of a draw: a name that stands on several lines is one person.
// Persons are numbered from 0 in the order of their first lines.
class People {
 public:
  // Numbers the people of senders, which must outlive this, in one pass
  // with a hash of the names; charges budget for the tables first (throws
  // std::bad_alloc when it is short) and gives it back when destroyed.
  People(const SenderList& senders, MemoryBudget& budget);
  People(const People&) = delete;
  People& operator=(const People&) = delete;

  // Number of people.
  int32_t size() const { return static_cast<int32_t>(first_.size()); }

  // The person at sender position i.
  int32_t At(int32_t i) const { return person_at_[i]; }

  // Asks for the memory of At(i) before it is needed.
  void PrefetchAt(int32_t i) const { __builtin_prefetch(&person_at_[i]); }

  // The person named name, if any.
  std::optional<int32_t> Find(std::string_view name) const;

  // Find() of each of names, into persons (as many), asking for the memory
  // of all ahead: much faster than one by one.
  void FindAll(std::span<const std::string_view> names,
               std::optional<int32_t>* persons) const;

  // The name of person.
  std::string_view Name(int32_t person) const {
    return senders_.Name(first_[person]);
  }

  // The number of lines person stands on.
  int32_t Count(int32_t person) const {
    return start_[person + 1] - start_[person];
  }

  // The sender positions of person, in order.
  std::span<const int32_t> Positions(int32_t person) const {
    return {positions_.data() + start_[person],
            positions_.data() + start_[person + 1]};
  }

 private:
  // The entry of table_ for name, whose NameRef fingerprint and hash are
  // given: a person's, or an empty one (0).
  uint64_t& EntryFor(std::string_view name, uint32_t fingerprint, size_t hash);
  // Makes ref, the name at position, a new person's or its person's.
  void Add(NameRef ref, size_t hash);

  const SenderList& senders_;
  Charged charged_;  // the vectors below
  // By a hash of the name: the name's fingerprint << 32 | 1 + its person,
  // or 0 for none.
  OpenTable<uint64_t> table_;
  std::vector<int32_t> person_at_;  // by position
  std::vector<NameRef> first_;      // by person: the first line's name
  std::vector<int32_t> start_;      // by person, into positions_; one more
  std::vector<int32_t> positions_;  // of each person in turn, in order
};

}  // namespace frostle

#endif  // FROSTLE_PEOPLE_PEOPLE_H_
