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
namespace {

// Adds to options, which send mail, how the party's slips are mailed,
// where not given.
void ApplyMail(const MailSettings& mail, CliOptions& options) {
  // With --smtp or --sendmail given, neither the party's server nor its sendmail is taken, so
  // options never ends up with one from each side.
  if (options.smtp_url.empty() && !options.sendmail) {
    if (mail.sendmail) {
      // An empty string still counts as set, since sendmail is an optional; it also keeps the
      // party's server out of smtp_url.
      options.sendmail = "";
    } else {
      options.smtp_url = mail.server;
    }
  }
  if (options.smtp_user.empty()) options.smtp_user = mail.user;
  if (options.from.empty()) options.from = mail.from;
  options.from_name = mail.from_name;
  options.attach_slip = options.attach_slip || mail.attach_slip;
}

}  // namespace

PartyRefusal ApplyParty(CliOptions& options) {
  // A refusal returns before anything is added, so options then stays as it was given.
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
  // A missing people file is no error: people_path just keeps its value.
  if (!TableFormatOf(options.names_path) &&
      Env::Current().Fstatat(AT_FDCWD, people.c_str(), &info, 0) == 0) {
    options.people_path = people;
  }
  const std::string households = HouseholdsFileBeside(options.names_path);
  if (!households.empty()) {
    options.households_files.insert(options.households_files.begin(),
                                    households);
  }
  // Builds the order earlier results, then pairs kept apart, and puts it before the files given.
  // The pairs kept apart go in even when earlier results are not to be avoided.
  std::vector<std::string> avoid;
  if (settings.avoid_earlier_results) avoid = settings.earlier_results;
  if (!read.kept_apart_path.empty()) avoid.push_back(read.kept_apart_path);
  options.avoid_files.insert(options.avoid_files.begin(), avoid.begin(),
                             avoid.end());
  options.no_mutual = options.no_mutual || settings.no_mutual;
  const bool slips = options.slips_folder || options.print_path ||
                     options.mail || options.mail_test;
  if (slips && options.note.empty()) options.note = settings.note;
  if (options.mail || options.mail_test) ApplyMail(settings.mail, options);
  // Must come after ApplyMail, which can turn attach_slip on: a party that mails its slips as
  // attachments needs its paper even without --print.
  const bool printed = options.print_path || options.attach_slip;
  if (printed && !options.paper && !settings.paper.empty()) {
    options.paper = settings.paper;
  }
  return {};
}

}  // namespace frostle
