// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_TABLE_PARTY_H_
#define FROSTLE_ORGANISER_TABLE_PARTY_H_

#include <string>
#include <string_view>
#include <vector>

#include "organiser/party.h"
#include "people/party_table.h"

namespace frostle {

// The header of the party table in text, the file at path in format, and
// the cells of its first row of people. Throws TableError as ReadCells.
TableColumns ColumnsOfTable(std::string_view text, TableFormat format,
                            std::string_view path);

// The people of the party table in text, the file at path in format, with
// columns as ParsePartyTable takes them. Throws TableError as
// ParsePartyTable.
Party PartyOfTable(std::string_view text, TableFormat format,
                   std::string_view path, const ColumnMap* columns);

// Gives the people of party the details of the table in text (the file
// at path beside their names file, tab-separated): each row to the first
// person of its name who has none yet. Throws TableError as
// ParsePartyTable.
void AddDetails(std::string_view text, std::string_view path, Party& party);

// The rows of party as a party table, in order.
PartyTable TableOf(const Party& party);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_TABLE_PARTY_H_
