// SPDX-License-Identifier: MIT
#ifndef FROSTLE_NAMES_NAME_CHECKS_H_
#define FROSTLE_NAMES_NAME_CHECKS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "names/name_census.h"
#include "people/memory_budget.h"

namespace frostle {

// What a file is read as, for the words that refuse it.
enum class FileKind { kNames, kAvoid, kHouseholds };

// How the files of kind are read: lines of at most kLongestLine bytes, of
// text with one byte a character; avoid and households files keep the
// tabs at the ends of their lines, so that empty fields show, and are
// read in larger blocks, being often several times the names file.
ReadOptions CarefulReading(FileKind kind,
                           std::vector<int64_t>* line_numbers = nullptr);

// Why the file at path, read as kind, is refused because its reading
// ended as end did (a line too long, UTF-16 or UTF-32 text, binary data),
// in words that name it; "" when it was read to its end.
std::string RefusalOf(const ReadEnd& end, FileKind kind,
                      const std::string& path);

// Why the names read from the file at path, whose reading ended as end
// did, cannot be meant as names (RefusalOf, or a results file); "" when
// they can.
std::string RefusalOfNames(const ReadEnd& end, const SenderList& senders,
                           const std::string& path);

// One thing to tell the organiser about the names: the words frostle-draw
// prints after "warning: ", and the numbers of the lines it names (counted
// from 1; none when they are not known).
struct NameWarning {
  std::string text;
  std::vector<int64_t> lines;
  bool operator==(const NameWarning&) const = default;
};

// The warnings of the names that census found in senders, read from the
// file at path; lines holds the line number of each of census.Offsets(),
// or nothing when they are not known. Each kind of warning in turn:
// careless input (a header, comments, the columns of a spreadsheet), names
// on several lines, names that look alike, names that hold a tab (unless
// every line splits at tabs into the same columns).
std::vector<NameWarning> WarningsOf(const SenderList& senders,
                                    const NameCensus& census,
                                    const std::vector<int64_t>& lines,
                                    const std::string& path);

// The warnings of the names read from the file at path, file id, into
// senders: their census, with the line numbers found by reading the file
// again when it needs them. Charges budget (std::bad_alloc when it is
// short); throws IoError as ReadNames.
std::vector<NameWarning> WarningsOfNamesFile(const std::string& path, FileId id,
                                             const SenderList& senders,
                                             MemoryBudget& budget);

// The warnings of names held in memory, such as a party being edited: row
// i stands for line i + 1 of the file at path, trimmed as lines are and
// skipped when empty. No row holds a line feed or a carriage return.
// Throws std::bad_alloc when memory runs short.
std::vector<NameWarning> WarningsOfRows(const std::vector<std::string>& rows,
                                        const std::string& path);

// The line that stands for more warnings of a kind left out, such as
// "... and 12 more lines like these in "avoid.txt"".
std::string MoreLikeThese(int64_t more, std::string_view things,
                          const std::string& path);

}  // namespace frostle

#endif  // FROSTLE_NAMES_NAME_CHECKS_H_
