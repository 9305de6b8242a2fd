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

// The text of --help.
extern const std::string_view kCliHelp;

// The text of --version.
extern const std::string_view kCliVersion;

}  // namespace frostle

#endif  // FROSTLE_CLI_CLI_OPTIONS_H_
