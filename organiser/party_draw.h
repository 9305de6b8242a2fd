// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_DRAW_H_
#define FROSTLE_ORGANISER_PARTY_DRAW_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "draw/name_lists.h"
#include "draw/random_source.h"
#include "organiser/party.h"
#include "organiser/party_rules.h"

namespace frostle {

// A warning about some rows of the party, in frostle-draw's words, whose
// line numbers count the rows with a name only, as the names file does.
struct RowProblem {
  std::vector<size_t> rows;
  std::string text;
};

struct DecidedDraw;

// What the party's names and options allow.
struct PartyCheck {
  // The warnings that name rows; one that names none (such as "... and 12
  // more names like these") is left out.
  std::vector<RowProblem> problems;
  bool possible = false;
  // "A draw is possible: 12 names." ("..., 2 warnings." with problems) or
  // why not, naming the people.
  std::string verdict;
  // The decision for a draw with the seed given, when a draw is possible
  // and the party has rules to decide; else null.
  std::shared_ptr<DecidedDraw> decided;
};

// Looks at the party's names (rows with an empty name are left out), as if
// read from the names file at path, warning besides of a header below its
// first line, and decides as frostle-draw --check
// does whether a draw is possible with its households and options,
// reading the avoid files. Draws no random number. Its search tells
// report what it spends; Stopped thrown there ends the check. With a seed,
// its searches draw from it, as a draw with that seed decides, and the
// decision is kept for that draw.
PartyCheck CheckParty(const Party& party, const DrawOptions& options,
                      const std::string& path, SearchReport report = nullptr,
                      const std::optional<Seed>& seed = std::nullopt);

// The pairs of one draw: sender i gives to receiver i.
struct DrawnParty {
  SenderList senders;
  ReceiverList receivers;
  Seed seed = Seed::Number(0);
  // Of an update: the earlier results file, the sender positions whose
  // receiver changed, in order, and how many of those give for the first
  // time.
  std::string updated_from;
  std::vector<int32_t> changed;
  int32_t newcomers = 0;
  // The update's warning that newcomers give to newcomers, or "".
  std::string warning;
};

// A party's rules read and decided on the way to a draw with drawn's seed,
// as frostle-draw --seed decides before it draws: what a check hands the
// draw that follows, which then only draws.
struct DecidedDraw {
  std::unique_ptr<DrawnParty> drawn;  // the seed and the names, no pairs yet
  std::unique_ptr<PartyRules> rules;  // over drawn's lists
  // Told what the searches spend, also when they draw: set by whoever runs
  // them.
  std::shared_ptr<SearchReport> report;
};

// Draws party as frostle-draw --seed seed does with the names file and
// households file that SaveParty writes, and options. nullptr with why in
// error when no pairing turns up or a file cannot be read. Its searches
// tell report what they spend; Stopped thrown there ends the draw.
std::unique_ptr<DrawnParty> DrawParty(const Party& party,
                                      const DrawOptions& options,
                                      const Seed& seed, std::string* error,
                                      SearchReport report = nullptr);

// Brings the draw in the results file at earlier up to date with party, as
// frostle-draw --seed seed --update does: only the givers that must change
// get a new receiver. nullptr with why in error when it cannot. Its
// decision tells report what it spends; Stopped thrown there ends it.
std::unique_ptr<DrawnParty> UpdateParty(const Party& party,
                                        const DrawOptions& options,
                                        const std::string& earlier,
                                        const Seed& seed, std::string* error,
                                        SearchReport report = nullptr);

// Draws as DrawParty does with the decision of a check, deciding nothing
// again: nullptr with why in error when no pairing turns up. Its searches
// tell report what they spend; Stopped thrown there ends the draw. Once
// only for each decision.
std::unique_ptr<DrawnParty> DrawDecided(DecidedDraw& decided,
                                        std::string* error,
                                        SearchReport report = nullptr);

// How many givers of an update need a new slip, and who, in
// frostle-draw's words: "2 givers have a new receiver, 1 of them a
// newcomer: \"Bert\", \"Lea\".", then its warning if any: " Warning: the
// rules leave ...".
std::string NewSlips(const DrawnParty& drawn);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_DRAW_H_
