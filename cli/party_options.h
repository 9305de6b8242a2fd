// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_PARTY_OPTIONS_H_
#define FROSTLE_CLI_PARTY_OPTIONS_H_

#include <string>

#include "cli/cli_options.h"

namespace frostle {

// Why a party's settings could not be taken, naming the file, and
// frostle-draw's exit status for it: 3 when a file cannot be opened, 4
// when it is refused. No error when taken.
struct PartyRefusal {
  int status = 0;
  std::string error;
};

// Adds to options, given with --party, what the organiser keeps beside
// the party's names file: its households file, its earlier results when
// they are to be avoided and the avoid file of its pairs kept apart
// (before those given), --no-mutual when set, and, for slips, its note
// and, for printed slips, its paper, where none is given; and the people
// file beside a names file that is no party table. Throws IoError
// when a read fails.
PartyRefusal ApplyParty(CliOptions& options);

}  // namespace frostle

#endif  // FROSTLE_CLI_PARTY_OPTIONS_H_
