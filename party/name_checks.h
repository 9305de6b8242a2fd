// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_NAME_CHECKS_H_
#define FROSTLE_PARTY_NAME_CHECKS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "party/name_census.h"

namespace frostle {

// Why the names read from the file at path cannot be meant as names (a
// results file, UTF-16 or UTF-32 text), or "" when they can.
std::string RefusalOf(const SenderList& senders, const std::string& path);

// Tells warn, one line at a time, of the names that census found in
// senders, read from the file at path; lines holds the line number of each
// of census.Offsets(), or nothing when they are not known.
void WarnOfNames(const SenderList& senders, const NameCensus& census,
                 const std::vector<int64_t>& lines, const std::string& path,
                 const std::function<void(const std::string&)>& warn);

// The line that stands for more warnings of a kind left out, such as
// "... and 12 more lines like these in "avoid.txt"".
std::string MoreLikeThese(int64_t more, std::string_view things,
                          const std::string& path);

}  // namespace frostle

#endif  // FROSTLE_PARTY_NAME_CHECKS_H_
