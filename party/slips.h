// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PARTY_SLIPS_H_
#define FROSTLE_PARTY_SLIPS_H_

#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "draw/publish.h"
#include "party/memory_budget.h"

namespace frostle {

// The file name of a slip for giver: the name with '/' and NUL made '_', a
// '_' before a leading '.' or '-', cut to at most 255 bytes with suffix
// (such as " (2)") after it.
std::string SlipFileName(std::string_view giver, std::string_view suffix = "");

// The file names of the slips of senders, one per position in order: a
// name already taken gets " (2)", " (3)" and so on. The table is charged to
// budget first; throws std::bad_alloc when it does not fit.
std::vector<std::string> SlipFileNames(const SenderList& senders,
                                       MemoryBudget& budget);

// What a slip says: "Hello GIVER, you are the Secret Santa of RECEIVER!",
// then blanks up to size bytes in all, then a line feed; then, unless it
// is empty, note and a line feed.
std::string SlipText(std::string_view giver, std::string_view receiver,
                     size_t size = 0, std::string_view note = "");

// The size of the longest slip of a draw, to which every slip is padded, so
// that no slip's size tells whom it names.
size_t SlipSize(const SenderList& senders, const ReceiverList& receivers);

// Adds the slip of every position, or of the positions in only (in
// order) if given, all of the size of the longest slip of the draw and
// with note, to folder under names, in the order of the givers. Throws
// IoError.
void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                const std::vector<int32_t>* only = nullptr,
                std::string_view note = "");

}  // namespace frostle

#endif  // FROSTLE_PARTY_SLIPS_H_
