// SPDX-License-Identifier: MIT
#ifndef FROSTLE_RULES_SETTINGS_FILES_H_
#define FROSTLE_RULES_SETTINGS_FILES_H_

#include <string>
#include <string_view>
#include <vector>

#include "draw/publish.h"
#include "people/party_table.h"
#include "rules/party_settings.h"

namespace frostle {

// Makes pending, checked for path, hold text, to replace the file there:
// "" or why not, naming the file. Throws IoError when a write fails.
std::string PrepareToReplace(PendingFile& pending, const std::string& path,
                             std::string_view text);

// The settings, kept-apart and people files of a party, written whole, to
// be published (PublishTogether) with the party's other files.
struct SettingsFiles {
  PendingFile settings;
  PendingFile kept_apart;
  PendingFile people;
  std::vector<PendingOutput*> outputs;  // those written
};

// Writes settings of the names file at names_path into files: the
// settings file always, the avoid file when there are pairs kept apart or
// such a file exists already. "" or why not, naming the file. Throws
// IoError when a write fails.
std::string WritePartySettings(const std::string& names_path,
                               const PartySettings& settings,
                               SettingsFiles& files);

// Writes the details of people of the names file at names_path (each
// row's e-mail address, wishes and budget, by name) into files.people, to
// go to PeoplePathFor(names_path): a tab-separated table of kDetailColumns
// of the rows with a detail, when there are such rows or the file exists
// already. "" or why not, naming the file. Throws IoError when a write
// fails.
std::string WritePeopleDetails(const std::string& names_path,
                               const PartyTable& people, SettingsFiles& files);

}  // namespace frostle

#endif  // FROSTLE_RULES_SETTINGS_FILES_H_
