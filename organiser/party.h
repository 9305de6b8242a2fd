// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_H_
#define FROSTLE_ORGANISER_PARTY_H_

#include <string>
#include <string_view>
#include <vector>

namespace frostle {

class IoError;

// What error says, with its path quoted as frostle-draw quotes paths.
std::string Describe(const IoError& error);

// One row of the organiser's party: a name and the households it belongs
// to, byte strings. A household is named by a label of the organiser's
// choosing; several labels are separated by commas.
struct Person {
  std::string name;
  std::string household;
  bool operator==(const Person&) const = default;
};

// The participants in the order of the names file: row i is its line i + 1.
using Party = std::vector<Person>;

// The households file beside a names file: "households-party.txt" for
// "party.txt", in the same folder. Touches no file.
std::string HouseholdsPathFor(std::string_view names_path);

// The labels of a household cell: split at commas, each trimmed, empty ones
// left out.
std::vector<std::string> HouseholdLabels(std::string_view cell);

// The names in pasted text: one a line (LF, CR LF or CR), each trimmed of
// blanks as the names file's lines are, empty lines left out.
std::vector<std::string> NamesInText(std::string_view text);

// A party read from disk, or why it could not be.
struct OpenedParty {
  Party party;
  std::string error;                  // "" when opened
  std::vector<std::string> warnings;  // of the households file
};

// The most bytes of a names file that the window opens; a larger one is
// refused with a word about frostle-draw, which draws files of any size.
inline constexpr long kMaxPartyFileBytes = 16 << 20;

// Reads the names file at path and, when there is one, the households file
// beside it, refusing what frostle-draw refuses (a results file, UTF-16 or
// UTF-32 text) and what is no list of names for a window (a folder, a pipe
// or device, a binary file, a file over kMaxPartyFileBytes). Each person in
// a household read from the file gets its first member's name as label.
OpenedParty OpenParty(const std::string& path);

// Reads the earlier results file at path as OpenParty reads a names file,
// to keep its pairs apart in a draw: "" or why it cannot serve.
std::string CheckAvoidFile(const std::string& path);

// Writes party's names to the names file at path and its households to the
// households file beside it (only when some row has a household, or such a
// file exists already), both published whole or neither changed where the
// disk allows it: "" or why not, naming the file.
std::string SaveParty(const std::string& path, const Party& party);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_H_
