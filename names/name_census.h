// SPDX-License-Identifier: MIT
#ifndef FROSTLE_NAMES_NAME_CENSUS_H_
#define FROSTLE_NAMES_NAME_CENSUS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "people/memory_budget.h"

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
  // The first name that does not begin with "#", when it looks like a
  // column's header: "Name", "Names", "Participant" or "Person", in any
  // case, alone or before more columns.
  std::optional<uint64_t> header;
  // Offsets of names that begin with "#", as comments do.
  std::vector<uint64_t> comments;
  int64_t more_comments = 0;
  // When each name that does not begin with "#", two or more of them,
  // splits at the same separator ('\t', ',' or ';', the first that does)
  // into the same number of columns, more than one: the separator, the
  // columns, the first of those names and how many more there are.
  char separator = '\0';
  int64_t columns = 0;
  std::vector<uint64_t> split;
  int64_t more_split = 0;

  // Every offset above, in increasing order, each once.
  std::vector<uint64_t> Offsets() const;
};

// True when name looks like the header of a column of names: its first
// column ("\t", "," or ";" end one) is "Name", "Names", "Participant" or
// "Person", in any case.
bool LooksLikeHeader(std::string_view name);

// Looks at every name of senders once, charging its tables to budget
// (std::bad_alloc when they do not fit).
NameCensus TakeNameCensus(const SenderList& senders, MemoryBudget& budget);

// The line numbers of the names at offsets (increasing SenderList offsets
// of senders), whose names stand on all_lines, one line for each name.
std::vector<int64_t> LinesAt(const SenderList& senders,
                             const std::vector<int64_t>& all_lines,
                             const std::vector<uint64_t>& offsets);

// The line numbers of the names at offsets (increasing SenderList offsets
// of senders) in the names file at path, read once more; empty when it is no
// longer the file id, is not a regular file, or holds other names now (or
// a line longer than kLongestLine).
// Charges the second reading to budget. Throws IoError as ReadNames.
std::vector<int64_t> FindLines(const std::string& path, FileId id,
                               const SenderList& senders,
                               const std::vector<uint64_t>& offsets,
                               MemoryBudget& budget);

}  // namespace frostle

#endif  // FROSTLE_NAMES_NAME_CENSUS_H_
