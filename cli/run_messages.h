// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_RUN_MESSAGES_H_
#define FROSTLE_CLI_RUN_MESSAGES_H_

#include <ostream>
#include <string>

#include "cli/progress.h"

namespace frostle {

// frostle-draw's exit statuses (see RunDrawCli), and kGoOn: a step of a run
// went well, and the next one follows.
enum RunStatus {
  kGoOn = -1,
  kDrawn = 0,
  kIoError = 1,
  kUsage = 2,
  kCannotOpen = 3,
  kTooFewNames = 4,
  kNotTheirDraw = 4,
  kNoPairing = 5,
  kCannotSave = 6,
  kNotAllMailed = 7,
};

// Where a run of frostle-draw says what it did, what went wrong, and how
// far long work has come.
class RunMessages {
 public:
  // Says what the run did on out, the rest on err, and progress on err
  // when err_is_terminal.
  RunMessages(std::ostream& out, std::ostream& err, bool err_is_terminal)
      : out_(out), err_(err), err_is_terminal_(err_is_terminal) {}

  // Standard output: what the run did.
  std::ostream& out() { return out_; }

  // Says text on standard error, as one line: "frostle-draw: TEXT".
  void Say(const std::string& text);

  // Says text and gives status back.
  int Fail(int status, const std::string& text);

  // Says that what goes to path cannot be saved, and why: kCannotSave.
  int CannotSave(const std::string& path, const std::string& reason);

  // The progress of work called what, shown on standard error when it is
  // a terminal, timed by the Env's clock.
  Progress ShowProgress(std::string what);

 private:
  std::ostream& out_;
  std::ostream& err_;
  bool err_is_terminal_;
};

// "1 thing", "2 things".
std::string Counted(size_t count, const std::string& thing);

}  // namespace frostle

#endif  // FROSTLE_CLI_RUN_MESSAGES_H_
