// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_SLIPS_H_
#define FROSTLE_CLI_SLIPS_H_

#include <string>
#include <string_view>
#include <vector>

#include "draw/name_lists.h"

namespace frostle {

// The file name of a slip for giver: the name with '/' and NUL made '_', a
// '_' before a leading '.' or '-', cut to at most 255 bytes with suffix
// (such as " (2)") after it.
std::string SlipFileName(std::string_view giver, std::string_view suffix = "");

// The file names of the slips of senders, one per position in order: a
// name already taken gets " (2)", " (3)" and so on.
std::vector<std::string> SlipFileNames(const SenderList& senders);

// What a slip says: whom giver gives to, in one line.
std::string SlipText(std::string_view giver, std::string_view receiver);

// Makes folder (rwx------) unless it exists, and checks that none of names
// is in it yet. "" when ready, else why not, naming the path at fault.
std::string PrepareSlipsFolder(const std::string& folder,
                               const std::vector<std::string>& names);

// Writes the slip of every position into folder under names, each new
// (rw-------), never through a symbolic link or over a file. Throws IoError.
void WriteSlips(const std::string& folder,
                const std::vector<std::string>& names,
                const SenderList& senders, const ReceiverList& receivers);

}  // namespace frostle

#endif  // FROSTLE_CLI_SLIPS_H_
