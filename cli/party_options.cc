// SPDX-License-Identifier: MIT
#include "cli/party_options.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "draw/env.h"
#include "people/table_cells.h"
#include "rules/households.h"
#include "rules/party_settings.h"

namespace frostle {

PartyRefusal ApplyParty(CliOptions& options) {
  ReadSettings read = ReadPartySettings(options.names_path);
  switch (read.end) {
    case SettingsEnd::kRead:
      break;
    case SettingsEnd::kCannotOpen:
      return {3, read.error};
    case SettingsEnd::kRefused:
      return {4, read.error};
  }
  const PartySettings& settings = read.settings;
  const std::string people = PeoplePathFor(options.names_path);
  struct stat info;
  if (!TableFormatOf(options.names_path) &&
      Env::Current().Fstatat(AT_FDCWD, people.c_str(), &info, 0) == 0) {
    options.people_path = people;
  }
  const std::string households = HouseholdsFileBeside(options.names_path);
  if (!households.empty()) {
    options.households_files.insert(options.households_files.begin(),
                                    households);
  }
  std::vector<std::string> avoid;
  if (settings.avoid_earlier_results) avoid = settings.earlier_results;
  if (!read.kept_apart_path.empty()) avoid.push_back(read.kept_apart_path);
  options.avoid_files.insert(options.avoid_files.begin(), avoid.begin(),
                             avoid.end());
  options.no_mutual = options.no_mutual || settings.no_mutual;
  const bool slips = options.slips_folder || options.print_path;
  if (slips && options.note.empty()) options.note = settings.note;
  if (options.print_path && !options.paper && !settings.paper.empty()) {
    options.paper = settings.paper;
  }
  return {};
}

}  // namespace frostle
