// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_DRAW_H_
#define FROSTLE_ORGANISER_PARTY_DRAW_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/name_lists.h"
#include "organiser/party.h"

namespace frostle {

// What a draw of the party must keep to, besides its households.
struct DrawOptions {
  std::vector<std::string> avoid_files;  // earlier results files
  bool no_mutual = false;
  bool operator==(const DrawOptions&) const = default;
};

// A warning about some rows of the party, in frostle-draw's words.
struct RowProblem {
  std::vector<size_t> rows;
  std::string text;
};

// What the party's names and options allow.
struct PartyCheck {
  std::vector<RowProblem> problems;
  bool possible = false;
  // "A draw is possible: 12 names." or why not, naming the people.
  std::string verdict;
};

// Looks at the party's names (rows with an empty name are left out) and
// decides whether a draw is possible with its households and options,
// reading the avoid files. Draws no random number.
PartyCheck CheckParty(const Party& party, const DrawOptions& options);

// The pairs of one draw: sender i gives to receiver i.
struct DrawnParty {
  SenderList senders;
  ReceiverList receivers;
  uint32_t seed = 0;
};

// Draws party as frostle-draw --seed seed does with the same names,
// households and options. nullptr with why in error when no pairing is
// possible or a file cannot be read.
std::unique_ptr<DrawnParty> DrawParty(const Party& party,
                                      const DrawOptions& options,
                                      uint32_t seed, std::string* error);

// The frostle-draw command that draws the names file at names_path, with
// the households file beside it when party has households, as drawn was.
std::string SameDrawCommand(const std::string& names_path, const Party& party,
                            const DrawOptions& options,
                            const DrawnParty& drawn);

// Writes the results file at path, all or nothing, private when new; never
// over one of kept (the names file, the avoid files) by whatever name. ""
// or why not, naming the file.
std::string SavePairs(const std::string& path, const DrawnParty& drawn,
                      const std::vector<std::string>& kept);

// Writes one slip per giver into the new or empty folder at path, all or
// nothing, private. "" or why not, naming the folder.
std::string SaveSlips(const std::string& path, const DrawnParty& drawn);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_DRAW_H_
