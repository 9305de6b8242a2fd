// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_PARTY_H_
#define FROSTLE_ORGANISER_PARTY_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "draw/names_file.h"
#include "names/name_checks.h"
#include "rules/exclusions.h"
#include "rules/households.h"
#include "rules/party_settings.h"

namespace frostle {

class IoError;
class PendingOutput;

// What error says, in frostle-draw's words: "Cannot read "party.txt": ...".
std::string Describe(const IoError& error);

// Puts outputs, written whole, in place together through
// PublishTogether, each folder locked meanwhile, or none of them: "" or
// why not, naming the file.
std::string PublishAll(std::span<PendingOutput* const> outputs);

// One row of the organiser's party: a name and the households it belongs
// to, byte strings. A household is named by a label of the organiser's
// choosing; several labels are separated by commas.
struct Person {
  std::string name;
  std::string household;
  bool operator==(const Person&) const = default;
};

// The participants in the order of the names file: the rows with a name
// are its lines, in order.
using Party = std::vector<Person>;

// The households of party as its households file lists them: for each
// label in the order of its first row, the rows with a name that carry it,
// each name once; and those labels into labels, if given.
std::vector<std::vector<size_t>> HouseholdRows(
    const Party& party, std::vector<std::string>* labels = nullptr);

// The names in pasted text: one a line (LF, CR LF or CR), each trimmed of
// blanks as the names file's lines are, empty lines left out.
std::vector<std::string> NamesInText(std::string_view text);

// A party read from disk, or why it could not be.
struct OpenedParty {
  Party party;
  PartySettings settings;
  std::string error;                  // "" when opened
  std::vector<std::string> warnings;  // of the households and avoid files
};

// The most bytes of a file that the window reads; a larger one is refused
// with a word about frostle-draw, which reads files of any size.
inline constexpr long kMaxPartyFileBytes = 16 << 20;

// Opens the file at path to be read whole by the window: "" or why not,
// in frostle-draw's words where it refuses the file too. Besides, the
// window will not wait on a pipe or a device, nor read a file larger than
// kMaxPartyFileBytes.
std::string OpenForWindow(const std::string& path,
                          std::optional<NamesFile>& file);

// Reads the names file at path and, when there are, the households file,
// the settings and the pairs kept apart beside it (see SaveParty),
// refusing what frostle-draw refuses and what OpenForWindow refuses. The
// people of a household get its label as saved; where the settings hold
// none, or not one for each line of the households file (edited by hand:
// then with a warning), its first member's name.
OpenedParty OpenParty(const std::string& path);

// Reads the avoid or households file at path into exclusions as
// frostle-draw reads it, after the window's own checks (as OpenParty's),
// telling warn of the lines of no use: "" or why the file is refused.
// Throws IoError as ReadNames.
std::string ReadRulesFile(const std::string& path, FileKind kind,
                          Exclusions& exclusions, const Exclusions::Warn& warn);

// Why the earlier results file at path cannot keep its pairs apart in a
// draw, or "".
std::string CheckAvoidFile(const std::string& path);

// Writes party's names to the names file at path, its households to the
// households file beside it (only when some row has a household, or such a
// file exists already), and settings, with the party's household labels,
// to the settings file and the pairs kept apart to the avoid file beside
// it (WritePartySettings): all written whole before any replaces its file,
// so that a full disk leaves all as they were. "" or why not, naming the
// file.
std::string SaveParty(const std::string& path, const Party& party,
                      const PartySettings& settings);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_PARTY_H_
