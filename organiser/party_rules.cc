// SPDX-License-Identifier: MIT
#include "organiser/party_rules.h"

#include <algorithm>

namespace frostle {
namespace {

// The sender positions of the names of party's rows, listed.
std::vector<size_t> ListNames(const Party& party, SenderList& senders,
                              ReceiverList& receivers) {
  // rows[position] is the row whose name took that place in the lists: names on rows 0 and 2 with
  // an empty row 1 give {0, 2}.
  std::vector<size_t> rows;
  for (size_t row = 0; row < party.size(); ++row) {
    if (party[row].name.empty()) continue;
    receivers.Append(senders.Append(party[row].name));
    rows.push_back(row);
  }
  return rows;
}

// Keeps apart the pairs of people of kept_apart in exclusions, as the
// lines of an avoid file do: names not among people keep nobody apart.
void KeepApart(const std::vector<KeptApart>& kept_apart, const People& people,
               Exclusions& exclusions) {
  for (const KeptApart& pair : kept_apart) {
    const std::optional<int32_t> giver = people.Find(TrimBlanks(pair.giver));
    const std::optional<int32_t> receiver =
        people.Find(TrimBlanks(pair.receiver));
    if (giver && receiver) exclusions.AddAvoided(*giver, *receiver);
  }
}

}  // namespace

DrawOptions DrawOptionsFor(const PartySettings& settings) {
  DrawOptions options;
  // The settings can hold a list of earlier results while avoiding them is switched off, so the
  // list is copied only when the switch is on.
  if (settings.avoid_earlier_results) {
    options.avoid_files = settings.earlier_results;
  }
  options.no_mutual = settings.no_mutual;
  options.kept_apart = settings.kept_apart;
  return options;
}

bool HasHouseholds(const Party& party) {
  return std::any_of(party.begin(), party.end(), [](const Person& person) {
    return !person.name.empty() && !HouseholdLabels(person.household).empty();
  });
}

// Members are made in the order the header declares them, so ListNames has filled both lists
// before budget_ counts their mapped bytes. Declaring budget_ above rows_ would count them while
// still empty.
PartyRules::PartyRules(const Party& party, SenderList& senders,
                       ReceiverList& receivers)
    : senders_(senders),
      rows_(ListNames(party, senders, receivers)),
      budget_(senders.MappedBytes() + receivers.MappedBytes()) {}

std::string PartyRules::Read(const Party& party, const DrawOptions& options,
                             bool always) {
  const std::vector<std::vector<size_t>> households = HouseholdRows(party);
  // With no rule to keep, people_ and exclusions_ stay unset, and Decide() then answers without a
  // search.
  if (!always && households.empty() && options.avoid_files.empty() &&
      options.kept_apart.empty() && !options.no_mutual) {
    return "";
  }
  people_.emplace(senders_, budget_);
  exclusions_.emplace(*people_, options.no_mutual, budget_);
  // As frostle-draw reads them: the avoid files, then the households
  // file's lines, each naming its members once.
  for (const std::string& path : options.avoid_files) {
    const std::string refusal = ReadRulesFile(
        path, FileKind::kAvoid, *exclusions_, [](const std::string&) {});
    // A refusal leaves exclusions_ made but not sealed, so Decide() is for after an empty result.
    if (!refusal.empty()) return refusal;
  }
  KeepApart(options.kept_apart, *people_, *exclusions_);
  // Turns rows_ round, from row to sender position: when rows_ is {0, 2}, position_of[2] is 1.
  std::vector<size_t> position_of(party.size());
  for (size_t position = 0; position < rows_.size(); ++position) {
    position_of[rows_[position]] = position;
  }
  std::vector<int32_t> members;
  for (const std::vector<size_t>& rows : households) {
    members.clear();
    for (const size_t row : rows) {
      members.push_back(people_->At(static_cast<int32_t>(position_of[row])));
    }
    exclusions_->AddHousehold(members);
  }
  // Sealed once the avoid files, the pairs and the households are all in; a new kind of rule has
  // to be added above this.
  exclusions_->Seal();
  return "";
}

Verdict PartyRules::Decide(std::optional<Mt19937> search_random,
                           SearchReport report) {
  // A default Verdict stands for a possible draw here, and pairing() stays null.
  if (!exclusions_) return {};
  PairingLimits limits;
  limits.search_random = std::move(search_random);
  limits.report = std::move(report);
  pairing_.emplace(*exclusions_, budget_, std::move(limits));
  return pairing_->Decide();
}

}  // namespace frostle
