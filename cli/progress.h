// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_PROGRESS_H_
#define FROSTLE_CLI_PROGRESS_H_

#include <cstdint>
#include <ostream>

#include "draw/publish.h"

namespace frostle {

// Shows on a terminal how far the long steps of writing the slips have
// come, once the run has taken a second: one line, "frostle-draw: writing
// the slips: 41000 of 100000", rewritten in place at each new step and
// else at most ten times a second, and cleared when done. The clock is
// Env::Current()'s.
class ProgressLine {
 public:
  // Shows the line on err when terminal, else nothing; the run's second
  // counts from now.
  ProgressLine(std::ostream& err, bool terminal);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Clear(); }

  // Tells of step: done of total.
  void Show(Step step, int64_t done, int64_t total);

  // Clears the line, if shown.
  void Clear();

  // Show() as a Progress.
  Progress AsProgress() {
    return [this](Step step, int64_t done, int64_t total) {
      Show(step, done, total);
    };
  }

 private:
  // Nanoseconds on the monotonic clock.
  static int64_t Now();

  std::ostream& err_;
  bool terminal_;
  int64_t start_;
  int64_t shown_at_ = 0;
  Step step_ = Step::kWrite;  // the last shown
  bool shown_ = false;
};

}  // namespace frostle

#endif  // FROSTLE_CLI_PROGRESS_H_
