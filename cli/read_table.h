// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_READ_TABLE_H_
#define FROSTLE_CLI_READ_TABLE_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "cli/run_messages.h"
#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "names/name_checks.h"
#include "people/party_table.h"
#include "rules/exclusions.h"

namespace frostle {

// The names of a party table and the details of their rows.
struct TableNames {
  FileId id{};
  // By position: the row of each name and the line it starts on.
  std::vector<PartyRow> rows;
  std::vector<int64_t> lines;
};

// Reads the party table at path (a .csv or .tsv file) into senders and
// receivers: the name of each row, trimmed as a names file's lines are,
// in order, rows without a name left out; and those rows into names.
// kGoOn, or the status of why not, having said it. Throws IoError as
// reading names does.
int ReadTableNames(const std::string& path, RunMessages& messages,
                   SenderList& senders, ReceiverList& receivers,
                   TableNames& names);

// The warnings of the names read from the party table at path into
// senders, which stand on lines, one for each name, as WarningsOfNamesFile
// gives them for a names file. Charges budget (std::bad_alloc when it is
// short).
std::vector<NameWarning> WarningsOfTable(const std::string& path,
                                         const SenderList& senders,
                                         const std::vector<int64_t>& lines,
                                         MemoryBudget& budget);

// Reads the people file at path, a party table beside a names file, into
// rows: by position of senders, the row of that name (its first), or an
// empty row. Warns of the names it holds that are not in senders. kGoOn, or
// the status of why not, having said it. Throws IoError as reading names
// does.
int ReadPeopleFile(const std::string& path, RunMessages& messages,
                   const SenderList& senders, std::vector<PartyRow>& rows);

// True when a row of rows names a household.
bool AnyHousehold(std::span<const PartyRow> rows);

// Keeps the people of each household label of rows (by position) apart in
// exclusions, a label being a household as in the organiser's window: a
// cell may name several, separated by commas.
void AddHouseholdsOfRows(std::span<const PartyRow> rows,
                         Exclusions& exclusions);

}  // namespace frostle

#endif  // FROSTLE_CLI_READ_TABLE_H_
