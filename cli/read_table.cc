// SPDX-License-Identifier: MIT
#include "cli/read_table.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "names/name_census.h"
#include "names/name_checks.h"
#include "names/quote.h"
#include "rules/households.h"

namespace frostle {
namespace {

// What error says, in frostle-draw's words.
std::string Refusal(const TableError& error) {
  return Quoted(error.path()) + ", line " + std::to_string(error.line()) +
         ": " + error.cause();
}

// Reads the party table at path, in format, into table: kGoOn, or the
// status of why not, having said it.
int ReadTable(const std::string& path, TableFormat format,
              RunMessages& messages, PartyTable& table,
              std::optional<FileId>* id = nullptr) {
  std::string reason;
  std::optional<NamesFile> file = OpenNamesFile(path, &reason);
  if (!file) return messages.Fail(kCannotOpen, Quoted(path) + ": " + reason);
  // Set as soon as the file is open, so whenever this returns kGoOn the caller may rely on it.
  if (id) *id = file->id();
  try {
    table = ParsePartyTable(ReadWholeFile(*file), format, path);
  } catch (const TableError& error) {
    // Only a TableError becomes a status here; other exceptions from reading the file pass through
    // to the caller.
    return messages.Fail(kTooFewNames, Refusal(error));
  }
  return kGoOn;
}

// Warns of the rows of the people file at path, at lines, whose names are
// not in the names file: the first few, then how many more.
void WarnOfStrangers(const std::string& path, const PartyTable& table,
                     const std::vector<size_t>& strangers,
                     RunMessages& messages) {
  for (size_t k = 0; k < strangers.size() && k < NameCensus::kShown; ++k) {
    // strangers holds indexes of rows, which table.lines turns into lines of the file.
    const size_t row = strangers[k];
    messages.Say("warning: " + Quoted(path) + ", line " +
                 std::to_string(table.lines[row]) + ": " +
                 Quoted(TrimBlanks(table.rows[row].name)) +
                 " is not in the names file; ignored");
  }
  if (strangers.size() > NameCensus::kShown) {
    messages.Say("warning: " +
                 MoreLikeThese(static_cast<int64_t>(strangers.size() -
                                                    NameCensus::kShown),
                               "lines", path));
  }
}

}  // namespace

int ReadTableNames(const std::string& path, RunMessages& messages,
                   SenderList& senders, ReceiverList& receivers,
                   TableNames& names) {
  PartyTable table;
  std::optional<FileId> id;
  // The path must have a table format, which ReadTheNames checks before calling; otherwise this
  // would dereference an empty optional.
  const int status =
      ReadTable(path, *TableFormatOf(path), messages, table, &id);
  if (status != kGoOn) return status;
  names.id = *id;
  for (size_t k = 0; k < table.rows.size(); ++k) {
    const std::string_view name = TrimBlanks(table.rows[k].name);
    if (name.empty()) continue;
    // name views the text of the row, so it is appended before the row is moved away.
    receivers.Append(senders.Append(name));
    names.rows.push_back(std::move(table.rows[k]));
    names.lines.push_back(table.lines[k]);
  }
  return kGoOn;
}

std::vector<NameWarning> WarningsOfTable(const std::string& path,
                                         const SenderList& senders,
                                         const std::vector<int64_t>& lines,
                                         MemoryBudget& budget) {
  const NameCensus census = TakeNameCensus(senders, budget);
  return WarningsOf(senders, census, LinesAt(senders, lines, census.Offsets()),
                    path);
}

int ReadPeopleFile(const std::string& path, RunMessages& messages,
                   const SenderList& senders, std::vector<PartyRow>& rows) {
  PartyTable table;
  const int status = ReadTable(path, TableFormat::kTsv, messages, table);
  if (status != kGoOn) return status;
  // The first row of each name, and whether it is in the names file.
  std::unordered_map<std::string_view, std::pair<size_t, bool>> first;
  for (size_t k = 0; k < table.rows.size(); ++k) {
    const std::string_view name = TrimBlanks(table.rows[k].name);
    // Keeps the first row of a repeated name and passes over later ones. The keys view text inside
    // table.rows, so the rows must stay untouched while first is in use.
    if (!name.empty()) first.try_emplace(name, k, false);
  }
  // A sender whom the file does not name keeps an empty row, so rows stays in step with senders.
  rows.assign(static_cast<size_t>(senders.size()), {});
  size_t position = 0;
  for (const NameRef ref : senders) {
    const auto found = first.find(senders.Name(ref));
    if (found != first.end()) {
      // Copied, not moved: senders of the same name share the row, and the key points into it.
      rows[position] = table.rows[found->second.first];
      found->second.second = true;
    }
    ++position;
  }
  std::vector<size_t> strangers;
  for (const auto& [name, row] : first) {
    if (!row.second) strangers.push_back(row.first);
  }
  // The map has no fixed order; sorting by row puts the warnings in the order of the file.
  std::sort(strangers.begin(), strangers.end());
  WarnOfStrangers(path, table, strangers, messages);
  return kGoOn;
}

// Looks for labels just as AddHouseholdsOfRows does, so ReadTheNames makes people whenever the
// rows have a household to add.
bool AnyHousehold(std::span<const PartyRow> rows) {
  return std::any_of(rows.begin(), rows.end(), [](const PartyRow& row) {
    return !HouseholdLabels(row.household).empty();
  });
}

// Groups people by label; a row with several labels joins several households. With Elm on row 0,
// Elm and Oak on row 1 and Oak on row 2, the households are made of rows 0 and 1 and of rows 1 and
// 2. Rows must be in sender order, as the position is handed to People::At.
void AddHouseholdsOfRows(std::span<const PartyRow> rows,
                         Exclusions& exclusions) {
  const People& people = exclusions.people();
  std::map<std::string, size_t> index;  // of each label, in households
  std::vector<std::vector<int32_t>> households;
  for (size_t position = 0; position < rows.size(); ++position) {
    for (const std::string& label : HouseholdLabels(rows[position].household)) {
      // households.size() is the index that a new household gets on the next line; for a known
      // label it goes unused and at leads to the earlier index.
      const auto [at, added] = index.try_emplace(label, households.size());
      if (added) households.emplace_back();
      households[at->second].push_back(
          people.At(static_cast<int32_t>(position)));
    }
  }
  // Added only after all the rows are grouped, since a later row may still join an earlier
  // household.
  for (const std::vector<int32_t>& members : households) {
    exclusions.AddHousehold(members);
  }
}

}  // namespace frostle
