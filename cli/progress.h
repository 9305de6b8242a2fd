// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_PROGRESS_H_
#define FROSTLE_CLI_PROGRESS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace frostle {

// Shows on a terminal how far a long piece of work has come, as one line
// rewritten in place: "frostle-draw: WHAT 12 of 250". Nothing is shown
// until the work has taken a second, nor more than ten times a second, nor
// anything at all when out is not a terminal.
class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Starts the clock of work called what ("printing page"), shown on out
  // if terminal.
  Progress(std::ostream& out, bool terminal, std::string what,
           Clock clock = &std::chrono::steady_clock::now);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Ends the line shown, if any.
  ~Progress();

  // Tells that done of total are done; when all are, the line shown, if
  // any, says so and ends.
  void Update(int64_t done, int64_t total);

 private:
  std::ostream& out_;
  bool terminal_;
  std::string what_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point shown_at_;
  bool shown_ = false;  // a line was shown
  bool open_ = false;   // and not ended
};

}  // namespace frostle

#endif  // FROSTLE_CLI_PROGRESS_H_
