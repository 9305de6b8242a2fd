#ifndef FROSTLE_APP_DRAW_CLI_H_
#define FROSTLE_APP_DRAW_CLI_H_

#include <ostream>
#include <string>
#include <vector>

namespace frostle {

// Runs frostle-draw with args (without the program name), writing what it
// says to out and err. Returns the exit status: 0 completed, 1 I/O error,
// 2 usage or no file chosen, 3 file not found, 4 too few names, 5 draw
// failed, 6 save failed.
int RunDrawCli(const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err);

}  // namespace frostle

#endif  // FROSTLE_APP_DRAW_CLI_H_
