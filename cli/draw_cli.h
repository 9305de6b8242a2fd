// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_DRAW_CLI_H_
#define FROSTLE_CLI_DRAW_CLI_H_

#include <ostream>
#include <string>
#include <vector>

namespace frostle {

// Runs frostle-draw with args (without the program's name), writing what it
// says to out and err, and on err, when it is a terminal, the progress of
// long work. Returns the exit status: 0 drawn, 1 an I/O error, 2 wrong
// arguments or an empty path, 3 a file cannot be opened, 4 not a names
// file or fewer than two names, or an --update file that is not results
// of these names, 5 no pairing or update found, or none that could be
// decided, 6 results or slips cannot be saved, 7 the results were saved
// but not every giver has their slip by e-mail (--mail), or the sample
// was not sent (--mail-test).
int RunDrawCli(const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err, bool err_is_terminal = false);

}  // namespace frostle

#endif  // FROSTLE_CLI_DRAW_CLI_H_
