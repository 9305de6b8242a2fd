// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_NAME_CENSUS_H_
#define FROSTLE_PARTY_NAME_CENSUS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "party/memory_budget.h"

namespace frostle {

// One spelling of a name in the list: its bytes, where its first lines are
// (SenderList offsets, at most NameCensus::kShown) and how many there are.
struct Spelling {
  std::string_view name;
  std::vector<uint64_t> offsets;
  int64_t count = 0;
};

// Names that differ only in ways a reader cannot see: the first
// NameCensus::kShown spellings by first line, and how many more there are.
struct LookAlikes {
  std::vector<Spelling> spellings;
  int64_t more = 0;
};

// The names that need a word to the organiser, each kind in the order of
// its first line, the first kShown of each kind kept and the rest counted.
struct NameCensus {
  static constexpr size_t kShown = 10;
  // Names on several lines, one spelling each.
  std::vector<Spelling> repeated;
  int64_t more_repeated = 0;
  std::vector<LookAlikes> look_alikes;
  int64_t more_look_alikes = 0;
  // Offsets of names that hold a tab.
  std::vector<uint64_t> tabs;
  int64_t more_tabs = 0;

  // Every offset above, in increasing order, each once.
  std::vector<uint64_t> Offsets() const;
};

// Looks at every name of senders once, charging its tables to budget
// (std::bad_alloc when they do not fit).
NameCensus TakeNameCensus(const SenderList& senders, MemoryBudget& budget);

// The line numbers of the names at offsets (increasing SenderList offsets
// of senders) in the names file at path, read once more; empty when it is no
// longer the file id, is not a regular file, or holds other names now.
// Charges the second reading to budget. Throws IoError as ReadNames.
std::vector<int64_t> FindLines(const std::string& path, FileId id,
                               const SenderList& senders,
                               const std::vector<uint64_t>& offsets,
                               MemoryBudget& budget);

}  // namespace frostle

#endif  // FROSTLE_PARTY_NAME_CENSUS_H_
