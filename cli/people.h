// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_PEOPLE_H_
#define FROSTLE_CLI_PEOPLE_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"

namespace frostle {

// The people of a draw: a name that stands on several lines is one person.
// Persons are numbered from 0 in the order of their first lines.
class People {
 public:
  // Groups the names of senders, which must outlive this.
  explicit People(const SenderList& senders);

  // Number of people.
  int32_t size() const { return static_cast<int32_t>(runs_.size()); }

  // The person at sender position i.
  int32_t At(int32_t i) const { return person_at_[i]; }

  // The person whose name ref, a name of the senders, points to.
  int32_t Of(NameRef ref) const;

  // The person named name, if any.
  std::optional<int32_t> Find(std::string_view name) const;

  // The name of person.
  std::string_view Name(int32_t person) const;

  // The number of lines person stands on.
  int32_t Count(int32_t person) const { return runs_[person].size; }

 private:
  struct Run {
    int32_t start;  // in by_name_
    int32_t size;
  };

  const SenderList& senders_;
  std::vector<NameRef> refs_;       // by position, so by increasing begin
  std::vector<int32_t> person_at_;  // by position
  // Positions in order of fingerprint and name, then position: the lines
  // of each person lie side by side.
  std::vector<int32_t> by_name_;
  std::vector<Run> runs_;  // by person
};

}  // namespace frostle

#endif  // FROSTLE_CLI_PEOPLE_H_
