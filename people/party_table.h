// SPDX-License-Identifier: MIT
#ifndef FROSTLE_PEOPLE_PARTY_TABLE_H_
#define FROSTLE_PEOPLE_PARTY_TABLE_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "draw/names_file.h"
#include "people/table_cells.h"

namespace frostle {

// The columns of a party table that the draw knows; any other is kOther,
// kept out of the draw.
enum class Column { kName, kHousehold, kEmail, kWishes, kBudget, kOther };

// The columns a party table is written with, in order, and those of the
// details of people kept beside a names file, whose households are kept
// apart from them.
inline constexpr std::array kTableColumns = {Column::kName, Column::kHousehold,
                                             Column::kEmail, Column::kWishes,
                                             Column::kBudget};
inline constexpr std::array kDetailColumns = {Column::kName, Column::kEmail,
                                              Column::kWishes, Column::kBudget};

// The header that the table is written with: "Name", "Household",
// "E-mail", "Wishes", "Budget"; "" for kOther.
std::string_view ColumnTitle(Column column);

// The column whose header cell is header, compared without letter case,
// blanks, '-' and '_': "Name"; "Household", "Group" or "Family";
// "E-mail", "Email", "Mail", "Email address" or "Address"; "Wish",
// "Wishes" or "Wish list"; "Budget". kOther for any other.
Column ColumnOfHeader(std::string_view header);

// Which column each cell of a header row is, in order.
using ColumnMap = std::vector<Column>;

// A guess of the columns of header: ColumnOfHeader of each cell, the
// first of each kind only (a later one is kOther).
ColumnMap GuessColumns(std::span<const std::string> header);

// One person of a party table; byte strings, as in the file. A household
// cell holds labels separated by commas; the budget is free text ("20
// EUR").
struct PartyRow {
  std::string name;
  std::string household;
  std::string email;
  std::string wishes;
  std::string budget;
  bool operator==(const PartyRow&) const = default;
};

// A party as a table: its rows in file order, rows with nothing in the
// known columns left out, and the line each starts on (as many).
struct PartyTable {
  std::vector<PartyRow> rows;
  std::vector<int64_t> lines;
};

// The header row of a table and a guess of its columns, for asking which
// column is which.
struct TableHeader {
  std::vector<std::string> cells;
  ColumnMap guess;
};

// The header of text, the table file at path in format: its first row
// (none in an empty table). Throws TableError as ReadCells.
TableHeader HeaderOfTable(std::string_view text, TableFormat format,
                          std::string_view path);

// The party in text, the table file at path in format, whose first row is
// the header: with columns, which column each header cell is (cells past
// its end are kOther), or GuessColumns of the header. Cells missing at
// the end of a row are empty; cells past the header are ignored. Throws
// TableError as ReadCells, for a table without a header or a Name column
// (naming the headers found), and for a name that holds a line break.
PartyTable ParsePartyTable(std::string_view text, TableFormat format,
                           std::string_view path,
                           const ColumnMap* columns = nullptr);

// The text of table in format, the table file at path: the cells of
// columns, under a header of their ColumnTitle()s, rows with nothing in
// them left out. ParsePartyTable gives those cells of table's rows back.
// Throws TableError as CellsText, and for a name that holds a line break.
std::string PartyTableText(const PartyTable& table, TableFormat format,
                           std::string_view path,
                           std::span<const Column> columns = kTableColumns);

}  // namespace frostle

#endif  // FROSTLE_PEOPLE_PARTY_TABLE_H_
