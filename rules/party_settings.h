// SPDX-License-Identifier: MIT
#ifndef FROSTLE_RULES_PARTY_SETTINGS_H_
#define FROSTLE_RULES_PARTY_SETTINGS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GKeyFile GKeyFile;

namespace frostle {

// The prefixes of the files that the organiser keeps beside a names file,
// party.txt: its settings, settings-party.txt, and the pairs it keeps
// apart, avoid-party.txt, an avoid file as frostle-draw --avoid reads it.
inline constexpr std::string_view kSettingsPrefix = "settings-";
inline constexpr std::string_view kKeptApartPrefix = "avoid-";
// The prefix of the file of the details of the people (their e-mail
// addresses, wishes and budgets) that it keeps beside a names file:
// people-party.txt, a tab-separated party table.
inline constexpr std::string_view kPeoplePrefix = "people-";

// The groups of the settings file.
inline constexpr char kPartyGroup[] = "Party";
inline constexpr char kHouseholdsGroup[] = "Households";
inline constexpr char kMailGroup[] = "Mail";

// A GLib key file, freed when it goes.
struct KeyFileFree {
  void operator()(GKeyFile* file) const;
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileFree>;

// The folder of the names file at names_path, with its "/", or "" for the
// working folder. A string operation.
std::string PartyFolder(std::string_view names_path);

// Where the organiser keeps the settings of the names file at names_path.
// A string operation.
std::string SettingsPathFor(std::string_view names_path);

// Where the organiser keeps the pairs kept apart of the names file at
// names_path. A string operation.
std::string KeptApartPathFor(std::string_view names_path);

// Where the organiser keeps the details of the people of the names file at
// names_path. A string operation.
std::string PeoplePathFor(std::string_view names_path);

// A giver who never gives to a receiver, by their names, as a line of an
// avoid file says.
struct KeptApart {
  std::string giver;
  std::string receiver;
  bool operator==(const KeptApart&) const = default;
};

// How a party's slips are sent by e-mail; "" for what is not set. The
// password is never among them.
struct MailSettings {
  // The SMTP server, with its port, as frostle-draw --smtp takes it:
  // smtp://HOST:PORT, smtps://HOST:PORT or smtp+plain://localhost:PORT.
  std::string server;
  std::string user;          // whom to log in to the server as
  std::string from;          // the organiser's e-mail address
  std::string from_name;     // the organiser's name, shown with it
  bool attach_slip = false;  // the printed slip goes with each letter
  // The slips go through this computer's sendmail instead of the server.
  bool sendmail = false;
  bool operator==(const MailSettings&) const = default;
};

// What a party's draws keep to, besides its names and households, and how
// its slips are printed and sent; byte strings.
struct PartySettings {
  bool no_mutual = false;
  std::string note;  // one line on every slip, or "" for none
  // A paper's name as --paper takes it ("a4", "letter", "A5"), or "" for
  // the system's paper.
  std::string paper;
  // Whether the earlier results are avoided, and their files: each path
  // absolute, or relative to the working folder.
  bool avoid_earlier_results = false;
  std::vector<std::string> earlier_results;
  std::vector<KeptApart> kept_apart;
  // The household labels, one for each line of the households file.
  std::vector<std::string> household_labels;
  MailSettings mail;
  bool operator==(const PartySettings&) const = default;
};

// How reading a party's settings ended.
enum class SettingsEnd { kRead, kCannotOpen, kRefused };

// A party's settings as read, or why they could not be.
struct ReadSettings {
  PartySettings settings;
  SettingsEnd end = SettingsEnd::kRead;
  std::string error;  // naming the file and the cause; "" when read
  // The avoid file of the pairs kept apart that the settings name, or "".
  std::string kept_apart_path;
  // Lines of that file of no use, each ignored, as frostle-draw says.
  std::vector<std::string> warnings;
};

// Reads the settings of the names file at names_path, and the pairs kept
// apart in the avoid file they name: the defaults when there is no
// settings file. Unknown groups and keys are ignored; a value of the wrong
// kind is refused, naming its key. Throws IoError when a read fails.
ReadSettings ReadPartySettings(const std::string& names_path);

// Why note cannot go on a slip (it is not one line of printable bytes),
// or "".
std::string WhyNotANote(std::string_view note);

}  // namespace frostle

#endif  // FROSTLE_RULES_PARTY_SETTINGS_H_
