// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_RULES_H_
#define FROSTLE_ORGANISER_PARTY_RULES_H_

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/name_lists.h"
#include "organiser/party.h"
#include "pairing/pairing.h"
#include "people/memory_budget.h"
#include "people/people.h"
#include "rules/exclusions.h"
#include "rules/party_settings.h"

namespace frostle {

// What a draw of the party must keep to, besides its households.
struct DrawOptions {
  std::vector<std::string> avoid_files;  // earlier results files
  bool no_mutual = false;
  // Givers kept from receivers, as the lines of an avoid file keep them.
  std::vector<KeptApart> kept_apart;
  bool operator==(const DrawOptions&) const = default;
};

// What the searches of a decision or a draw tell as they spend their
// budget of steps: to show progress, and to stop them by throwing Stopped.
using SearchReport = SearchBudget::Report;

// Thrown by a SearchReport to stop the search that tells it.
class Stopped : public std::runtime_error {
 public:
  Stopped() : std::runtime_error("Stopped") {}
};

// What a draw of the party with settings keeps to, as frostle-draw --party
// draws it: the earlier results only when they are to be avoided.
DrawOptions DrawOptionsFor(const PartySettings& settings);

// True when party has a household, and so a households file to draw with.
bool HasHouseholds(const Party& party);

// The names of a party and what keeps them apart, as frostle-draw reads
// them from the party's names file, its households file and the options.
class PartyRules {
 public:
  // Lists the names of party's rows that have one into senders and
  // receivers (empty; they must outlive this), in order.
  PartyRules(const Party& party, SenderList& senders, ReceiverList& receivers);
  PartyRules(const PartyRules&) = delete;
  PartyRules& operator=(const PartyRules&) = delete;

  // The row of each sender position.
  const std::vector<size_t>& rows() const { return rows_; }

  // Makes the exclusions of party's households and options, reading the
  // avoid files and taking the pairs kept apart as lines of one more, as
  // frostle-draw does; none when nothing is kept apart,
  // unless always. "" or why a file is refused, naming it. Throws IoError
  // as ReadNames and std::bad_alloc when memory is short.
  std::string Read(const Party& party, const DrawOptions& options,
                   bool always = false);

  // The exclusions read; null when there are none.
  Exclusions* exclusions() { return exclusions_ ? &*exclusions_ : nullptr; }

  // Decides, once the exclusions are read, whether they leave a pairing,
  // as frostle-draw does before it draws: possible when there are none.
  // Draws no number from RandomSource; its searches draw from
  // search_random when given (a draw's, from its seed), else from the
  // system's random source. The searches tell report (when given) what
  // they spend, also when they draw.
  Verdict Decide(std::optional<Mt19937> search_random = std::nullopt,
                 SearchReport report = nullptr);

  // The pairing decided; null before Decide(), and without exclusions.
  Pairing* pairing() { return pairing_ ? &*pairing_ : nullptr; }

  MemoryBudget& budget() { return budget_; }

 private:
  const SenderList& senders_;
  std::vector<size_t> rows_;
  MemoryBudget budget_;
  std::optional<People> people_;
  std::optional<Exclusions> exclusions_;
  std::optional<Pairing> pairing_;
};

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_RULES_H_
