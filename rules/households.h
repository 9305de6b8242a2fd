// SPDX-License-Identifier: MIT
#ifndef FROSTLE_RULES_HOUSEHOLDS_H_
#define FROSTLE_RULES_HOUSEHOLDS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "people/memory_budget.h"
#include "people/people.h"

namespace frostle {

// The prefix of the households file that the organiser keeps beside a
// names file.
inline constexpr std::string_view kHouseholdsPrefix = "households-";

// Where the organiser keeps the households of the names file at
// names_path: households-party.txt beside party.txt. A string operation.
std::string HouseholdsPathFor(std::string_view names_path);

// HouseholdsPathFor(names_path) when something is there; else "".
std::string HouseholdsFileBeside(std::string_view names_path);

// The labels of a household cell: split at commas, each trimmed, empty ones
// left out.
std::vector<std::string> HouseholdLabels(std::string_view cell);

// Groups of people, such as couples and families, none of whom gives to
// another of the same group, in either direction. A person may be in
// several; each keeps them apart from all its members.
class Households {
 public:
  // people and budget must outlive this; every table is charged to budget
  // first (std::bad_alloc when it is short) and given back when destroyed.
  Households(const People& people, MemoryBudget& budget)
      : people_(people), charged_(budget) {}

  // Adds the household of members, in the order given, each once; one of
  // fewer than two people keeps nobody apart and is left out.
  void Add(std::span<const int32_t> members);

  // Makes the tables that tell who lives together; called once, after the
  // last Add.
  void Seal();

  // True when there is no household.
  bool empty() const { return starts_.size() < 2; }

  // The number of households kept, and the members of household (from 0),
  // each once, in the order Add was given them.
  size_t size() const { return starts_.size() - 1; }
  std::span<const int32_t> Members(size_t household) const {
    return {members_.data() + starts_[household],
            members_.data() + starts_[household + 1]};
  }

  // True when person is in a household. Requires Seal().
  bool Housed(int32_t person) const {
    return !of_start_.empty() && of_start_[person] != of_start_[person + 1];
  }

  // True when a and b share a household. Requires Seal().
  bool Together(int32_t a, int32_t b) const { return Housed(a) && Share(a, b); }

  // Why no pairing keeps the households apart: the first household whose
  // members stand on more than half of the lines, as in "the household
  // \"Anna\", \"Bert\", \"Cora\" holds 7 of 12 names: split the
  // household, or invite more people"; "" when none does.
  std::string TooLarge() const;

 private:
  bool Share(int32_t a, int32_t b) const;

  const People& people_;
  Charged charged_;                // every table
  std::vector<int32_t> members_;   // of each household in turn
  std::vector<size_t> starts_{0};  // by household, into members_; one more
  std::vector<size_t> of_start_;   // by person, into of_; one more
  std::vector<int32_t> of_;        // the households of each person, sorted
  // By person, the number of the last Add that took them.
  std::vector<uint32_t> added_to_;
  uint32_t adds_ = 0;
};

}  // namespace frostle

#endif  // FROSTLE_RULES_HOUSEHOLDS_H_
