// SPDX-License-Identifier: MIT
#include "people/party_table.h"

#include <algorithm>
#include <array>
#include <utility>


namespace frostle {
namespace {

// The headers each column is known by, as HeaderKey gives them.
struct Alias {
  // Must be in the form HeaderKey returns, or no header can match it.
  std::string_view key;
  Column column;
};
constexpr Alias kAliases[] = {
    {"name", Column::kName},          {"household", Column::kHousehold},
    {"group", Column::kHousehold},    {"family", Column::kHousehold},
    {"email", Column::kEmail},        {"mail", Column::kEmail},
    {"emailaddress", Column::kEmail}, {"address", Column::kEmail},
    {"wish", Column::kWishes},        {"wishes", Column::kWishes},
    {"wishlist", Column::kWishes},    {"budget", Column::kBudget},
};

// header in lower case, without blanks, '-' and '_'.
std::string HeaderKey(std::string_view header) {
  std::string key;
  for (const char c : header) {
    if (IsBlank(c) || c == '-' || c == '_') continue;
    // Lowers only A to Z and passes other bytes through: "E-Mail Address" becomes "emailaddress",
    // while "wishlist;" keeps its semicolon and matches no alias.
    key += c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  }
  return key;
}

// The cell of row in column.
std::string& CellOf(PartyRow& row, Column column) {
  switch (column) {
    case Column::kName:
      return row.name;
    case Column::kHousehold:
      return row.household;
    case Column::kEmail:
      return row.email;
    case Column::kWishes:
      return row.wishes;
    // kOther would land here as well, so RowOf skips it before asking for a cell.
    default:
      return row.budget;
  }
}
const std::string& CellOf(const PartyRow& row, Column column) {
  // The cast lets both overloads share one switch; nothing is written, and the cell goes out as
  // const again.
  return CellOf(const_cast<PartyRow&>(row), column);
}

// Only the known columns reach a PartyRow, so a row with text in kOther columns alone counts as
// empty.
bool Empty(const PartyRow& row) { return row == PartyRow{}; }

// "no Name column among the headers "Who", "Mail"".
std::string NoNameColumn(const std::vector<std::string>& header) {
  std::string cause = "no Name column among the headers";
  for (size_t k = 0; k < header.size(); ++k) {
    cause += (k ? ", " : " ") + ShownCell(header[k]);
  }
  return cause;
}

void CheckName(std::string_view name, std::string_view path, int64_t line) {
  if (name.find_first_of("\r\n") != std::string_view::npos) {
    throw TableError(path, line, "a name holds a line break");
  }
}

// The row of cells in the columns of map.
PartyRow RowOf(const std::vector<std::string>& cells, const ColumnMap& map) {
  PartyRow row;
  // One flag for each known column, indexed by its enum value. This relies on kOther standing last
  // in Column: its value, 5, equals the size and so falls outside.
  std::array<bool, kTableColumns.size()> taken{};
  for (size_t k = 0; k < cells.size() && k < map.size(); ++k) {
    const size_t kind = static_cast<size_t>(map[k]);
    // The range test must come first, since it guards the index. exchange marks the column at its
    // first cell, so a map that names a column twice takes the first cell, even an empty one.
    if (kind >= taken.size() || std::exchange(taken[kind], true)) continue;
    CellOf(row, map[k]) = cells[k];
  }
  return row;
}

}  // namespace

std::string_view ColumnTitle(Column column) {
  // Indexed by enum value, so the titles must keep the order of Column, with "" for kOther at the
  // end.
  constexpr std::string_view kTitles[] = {"Name",   "Household", "E-mail",
                                          "Wishes", "Budget",    ""};
  return kTitles[static_cast<size_t>(column)];
}

Column ColumnOfHeader(std::string_view header) {
  const std::string key = HeaderKey(header);
  for (const Alias& alias : kAliases) {
    if (alias.key == key) return alias.column;
  }
  return Column::kOther;
}

ColumnMap GuessColumns(std::span<const std::string> header) {
  ColumnMap map;
  for (const std::string& cell : header) {
    const Column column = ColumnOfHeader(cell);
    // A repeated kOther also counts as found, but stays kOther either way.
    const bool again = std::find(map.begin(), map.end(), column) != map.end();
    map.push_back(again ? Column::kOther : column);
  }
  return map;
}

TableHeader HeaderOfTable(std::string_view text, TableFormat format,
                          std::string_view path) {
  std::vector<CellRow> rows = ReadCells(text, format, path);
  if (rows.empty()) return {};
  TableHeader header{std::move(rows[0].cells), {}};
  // Guesses from header.cells, because the cells of rows[0] have just been moved out.
  header.guess = GuessColumns(header.cells);
  return header;
}

PartyTable ParsePartyTable(std::string_view text, TableFormat format,
                           std::string_view path, const ColumnMap* columns) {
  const std::vector<CellRow> rows = ReadCells(text, format, path);
  if (rows.empty())
    throw TableError(path, 1, "no header row; the table is empty");
  const ColumnMap map = columns ? *columns : GuessColumns(rows[0].cells);
  // Holds for a map the caller gives as well as for a guessed one.
  if (std::find(map.begin(), map.end(), Column::kName) == map.end()) {
    throw TableError(path, rows[0].line, NoNameColumn(rows[0].cells));
  }
  PartyTable table;
  for (size_t k = 1; k < rows.size(); ++k) {
    PartyRow row = RowOf(rows[k].cells, map);
    // Skipped before either push_back, so that rows and lines stay parallel.
    if (Empty(row)) continue;
    CheckName(row.name, path, rows[k].line);
    table.rows.push_back(std::move(row));
    table.lines.push_back(rows[k].line);
  }
  return table;
}

std::string PartyTableText(const PartyTable& table, TableFormat format,
                           std::string_view path,
                           std::span<const Column> columns) {
  std::vector<std::vector<std::string>> rows(1);
  for (const Column column : columns) {
    rows[0].emplace_back(ColumnTitle(column));
  }
  int64_t line = 2;
  for (const PartyRow& row : table.rows) {
    std::vector<std::string> cells;
    for (const Column column : columns) cells.push_back(CellOf(row, column));
    // Judged by the chosen columns only: with kDetailColumns, a row with just a household is
    // dropped. It leaves line unchanged, as it takes none in the text.
    if (std::all_of(cells.begin(), cells.end(),
                    [](const std::string& cell) { return cell.empty(); })) {
      continue;
    }
    CheckName(row.name, path, line);
    // A quoted cell may span lines: after a first row with the wishes "a\nb", line goes from 2 to
    // 4.
    for (const std::string& cell : cells) line += LineEnds(cell);
    ++line;
    rows.push_back(std::move(cells));
  }
  return CellsText(rows, format, path);
}

}  // namespace frostle
