// SPDX-License-Identifier: MIT
#include "organiser/household_labels.h"

#include <algorithm>
#include <map>
#include <optional>

#include "draw/name_lists.h"
#include "draw/names_file.h"
#include "names/name_checks.h"
#include "people/people.h"
#include "rules/households.h"

namespace frostle {
namespace {

// The lines of the households file at path, each its members' names as
// frostle-draw reads them, once refused or not by ReadRulesFile. Throws
// IoError as ReadNames.
std::vector<std::vector<std::string>> HouseholdLines(const std::string& path) {
  std::optional<NamesFile> file;
  if (!OpenForWindow(path, file).empty()) return {};
  SenderList lines;
  ReceiverList unused;
  ReadNames(*file, lines, unused, CarefulReading(FileKind::kHouseholds));
  std::vector<std::vector<std::string>> members;
  for (const NameRef ref : lines) {
    std::string_view line = lines.Name(ref);
    // The entry is made before its names are known, so entry n stays line n and meets label n in
    // LabelByLines even when the line yields no names.
    std::vector<std::string>& names = members.emplace_back();
    while (!line.empty()) {
      // Without a tab, find gives npos and min turns it into the line's size, so the rest is the
      // last name. In "Anna\t Bert" the tab is at 4: "Anna" is taken, 5 bytes go, and " Bert" is
      // trimmed to "Bert".
      const size_t tab = std::min(line.find('\t'), line.size());
      const std::string_view name = TrimBlanks(line.substr(0, tab));
      if (!name.empty()) names.emplace_back(name);
      line.remove_prefix(std::min(tab + 1, line.size()));
    }
  }
  return members;
}

}  // namespace

void LabelByFirstMembers(const Exclusions& exclusions, Party& party) {
  const People& people = exclusions.people();
  const Households& households = exclusions.households();
  for (size_t household = 0; household < households.size(); ++household) {
    const std::span<const int32_t> members = households.Members(household);
    // front() needs a member, so a household must not be empty.
    const std::string label(people.Name(members.front()));
    for (const int32_t person : members) {
      for (const int32_t row : people.Positions(person)) {
        std::string& cell = party[row].household;
        // Text already in the cell is kept: "Old" labelled "Anna" becomes "Old, Anna".
        cell += (cell.empty() ? "" : ", ") + label;
      }
    }
  }
}

bool LabelByLines(const std::string& path,
                  const std::vector<std::string>& labels, Party& party) {
  const std::vector<std::vector<std::string>> lines = HouseholdLines(path);
  // Checked before any cell is touched, so false leaves party as it was.
  if (lines.size() != labels.size()) return false;
  // One name may stand on several rows. The keys are views of the names in party, valid because
  // only household cells change below.
  std::multimap<std::string_view, size_t> rows;
  for (size_t row = 0; row < party.size(); ++row) {
    rows.emplace(party[row].name, row);
  }
  for (size_t line = 0; line < lines.size(); ++line) {
    for (const std::string& name : lines[line]) {
      for (auto [at, end] = rows.equal_range(name); at != end; ++at) {
        std::string& cell = party[at->second].household;
        // Split afresh each time, as an earlier line may have added to the cell; a second line
        // labelled "Smith" then adds nothing to "Smith".
        const std::vector<std::string> has = HouseholdLabels(cell);
        if (std::find(has.begin(), has.end(), labels[line]) != has.end()) {
          continue;
        }
        cell += (cell.empty() ? "" : ", ") + labels[line];
      }
    }
  }
  return true;
}

}  // namespace frostle
