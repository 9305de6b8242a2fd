// SPDX-License-Identifier: MIT
#ifndef FROSTLE_SLIPS_SLIPS_H_
#define FROSTLE_SLIPS_SLIPS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"
#include "draw/publish.h"
#include "people/memory_budget.h"
#include "people/party_details.h"

namespace frostle {

// The file name of a slip for giver, which common file systems (FAT among
// them) take: the name with '_' for each byte that is not UTF-8, each
// control character and each of "*/:<>?\|, a '_' before a leading '.' or
// '-', cut at a character to leave room for suffix (such as " (2)") and
// ".txt", which follow; 255 bytes at most.
std::string SlipFileName(std::string_view giver, std::string_view suffix = "");

// The file names of the slips of senders, one per position in order: a
// name already taken, even in other letter case, gets " (2)", " (3)" and
// so on. Their memory is added to charged, which must live as long as they
// do, and the table's is charged to its budget while it works, each before
// it is taken; throws std::bad_alloc when it does not fit.
std::vector<std::string> SlipFileNames(const SenderList& senders,
                                       Charged& charged);

// The columns that the wishes on a slip are wrapped at.
inline constexpr size_t kSlipColumns = 72;

// The lines that tell a receiver's wishes on a slip: "Their wishes: "
// and wishes, trimmed, wrapped at blanks into lines of at most
// kSlipColumns characters where its words allow (a longer word is never
// cut), its own line breaks kept; "" when wishes is blank.
std::string WishesLines(std::string_view wishes);

// "Your budget: BUDGET" and a line feed, budget trimmed and its line
// breaks made spaces; "" when it is blank.
std::string BudgetLine(std::string_view budget);

// What a slip says: "Hello GIVER, you are the Secret Santa of RECEIVER!",
// blanks, a line feed, the WishesLines of wishes and the BudgetLine of
// budget, size bytes in all (the blanks make up the rest); then, unless it
// is empty, note and a line feed.
std::string SlipText(std::string_view giver, std::string_view receiver,
                     size_t size = 0, std::string_view note = "",
                     std::string_view wishes = "",
                     std::string_view budget = "");

// The size of every slip of a draw of senders, with their details if
// given, the note aside: that of a slip naming the longest name twice with
// the longest wishes and the longest budget, so that no slip's size tells
// whom it names.
size_t SlipSize(const SenderList& senders,
                const PartyDetails* details = nullptr);

// Adds the slip of every giver, with note, to folder under names, in the
// order of the givers, each padded to SlipSize(), telling progress of each;
// with details, each tells the receiver's wishes and the giver's own
// budget. Throws IoError.
void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                std::string_view note = "", const OnProgress& progress = {},
                const PartyDetails* details = nullptr);

// As WriteSlips above, for the givers at positions only, which ascend.
void WriteSlips(PendingFolder& folder, const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers,
                std::span<const int32_t> positions, std::string_view note = "",
                const OnProgress& progress = {},
                const PartyDetails* details = nullptr);

}  // namespace frostle

#endif  // FROSTLE_SLIPS_SLIPS_H_
