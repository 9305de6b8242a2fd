// SPDX-License-Identifier: MIT
#include "organiser/table_party.h"

#include <algorithm>
#include <map>

namespace frostle {
namespace {

// Carries people between the party as edited and the rows of a party table, in both directions and
// in order. Reading hands the text to the table parser and moves its rows into Person values,
// while writing copies them out. AddDetails instead fills in people who are there already,
// matching by name.
Person PersonOf(PartyRow row) {
  return {std::move(row.name), std::move(row.household), std::move(row.email),
          std::move(row.wishes), std::move(row.budget)};
}

PartyRow RowOf(const Person& person) {
  return {person.name, person.household, person.email, person.wishes,
          person.budget};
}

}  // namespace

TableColumns ColumnsOfTable(std::string_view text, TableFormat format,
                            std::string_view path) {
  TableColumns columns{HeaderOfTable(text, format, path), {}};
  const std::vector<CellRow> rows = ReadCells(text, format, path);
  // Row 0 is the header, so the first person is row 1. A table of a header alone leaves the sample
  // empty.
  if (rows.size() > 1) columns.sample = rows[1].cells;
  return columns;
}

Party PartyOfTable(std::string_view text, TableFormat format,
                   std::string_view path, const ColumnMap* columns) {
  PartyTable table = ParsePartyTable(text, format, path, columns);
  Party party;
  party.reserve(table.rows.size());
  for (PartyRow& row : table.rows) party.push_back(PersonOf(std::move(row)));
  return party;
}

void AddDetails(std::string_view text, std::string_view path, Party& party) {
  const PartyTable table = ParsePartyTable(text, TableFormat::kTsv, path);
  // The rows of each name not given details yet, in order.
  std::map<std::string_view, std::vector<size_t>> waiting;
  // Going backwards puts the earliest row of a name last, where back() and pop_back() take it
  // first: Ann, Bo, Ann gives Ann {2, 0}, so row 0 is served before row 2.
  for (size_t row = party.size(); row-- > 0;) {
    // The keys are views into the names in party, so the loop below must not change a name or
    // resize party.
    waiting[party[row].name].push_back(row);
  }
  for (const PartyRow& details : table.rows) {
    auto found = waiting.find(details.name);
    // Rows for a name that is not in the party, or beyond the number of people who bear it, are
    // passed over.
    if (found == waiting.end() || found->second.empty()) continue;
    Person& person = party[found->second.back()];
    found->second.pop_back();
    person.email = details.email;
    person.wishes = details.wishes;
    person.budget = details.budget;
  }
}

PartyTable TableOf(const Party& party) {
  PartyTable table;
  table.rows.reserve(party.size());
  for (const Person& person : party) table.rows.push_back(RowOf(person));
  return table;
}

}  // namespace frostle
