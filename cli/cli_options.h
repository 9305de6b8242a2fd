// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_CLI_OPTIONS_H_
#define FROSTLE_CLI_CLI_OPTIONS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/random_source.h"

namespace frostle {

// What frostle-draw was asked to do.
struct CliOptions {
  enum class Action { kDraw, kHelp, kVersion };
  Action action = Action::kDraw;
  std::string names_path;
  // With --party: the names file's party, drawn with what the organiser
  // keeps beside it (ApplyParty).
  bool party = false;
  // With --party and a names file that is no party table: the people file
  // beside it, when there is one, or "".
  std::string people_path;
  std::optional<std::string> output_path;
  std::optional<Seed> seed;
  bool show_seed = false;
  std::optional<std::string> slips_folder;
  std::vector<std::string> avoid_files;
  std::vector<std::string> households_files;
  bool no_mutual = false;
  bool no_clobber = false;
  std::optional<std::string> update_path;
  std::optional<std::string> print_path;
  std::optional<std::string> paper;  // a name that PaperNamed knows
  std::string note;                  // one line, or empty for none
  // Only read and check; draw nothing and write nothing.
  bool check = false;
  // E-mail each giver their slip once the results are saved (--mail), or
  // only send the organiser a sample with the receiver hidden
  // (--mail-test), through an SMTP server or the system's sendmail.
  bool mail = false;
  bool mail_test = false;
  std::string smtp_url;   // --smtp, as WhyNotAServer takes it
  std::string smtp_user;  // --smtp-user
  std::string from;       // --from: the organiser's address
  std::string from_name;  // the organiser's name, from the party only
  // --sendmail: the program, or "" for the system's.
  std::optional<std::string> sendmail;
  bool attach_slip = false;  // --attach-slip
};

// The options in args (without the program's name), or, in error, what was
// wrong with them, in the words of the standard tools.
struct ParsedArgs {
  std::optional<CliOptions> options;
  std::string error;
};

// Parses args in the manner of getopt_long: options and the one NAMES_FILE
// (or --party NAMES_FILE) in any order, "--" ending the options.
ParsedArgs ParseArgs(const std::vector<std::string>& args);

// What is wrong with the mail options of options, once the party's
// settings are in (see ApplyParty), or "".
std::string WhyNotMail(const CliOptions& options);

// The text of --help.
extern const std::string_view kCliHelp;

// The text of --version.
extern const std::string_view kCliVersion;

}  // namespace frostle

#endif  // FROSTLE_CLI_CLI_OPTIONS_H_
