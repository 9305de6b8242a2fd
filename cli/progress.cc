// SPDX-License-Identifier: MIT
#include "cli/progress.h"

namespace frostle {
namespace {

constexpr std::chrono::milliseconds kQuiet{1000};
constexpr std::chrono::milliseconds kBetween{100};

}  // namespace

Progress::Progress(std::ostream& out, bool terminal, std::string what,
                   Clock clock)
    : out_(out),
      terminal_(terminal),
      what_(std::move(what)),
      clock_(std::move(clock)),
      start_(clock_()) {}

Progress::~Progress() {
  if (open_) out_ << '\n' << std::flush;
}

void Progress::Update(int64_t done, int64_t total) {
  // Once the final line has been shown and ended, further calls print nothing, so a repeated
  // Update(50, 50) adds no second line.
  if (!terminal_ || (shown_ && !open_)) return;
  const bool all = done >= total;
  const auto now = clock_();
  // The final call skips the 100 ms wait but not the first second, so quick work stays silent to
  // the end.
  if (shown_ ? !all && now - shown_at_ < kBetween : now - start_ < kQuiet) {
    return;
  }
  out_ << "\rfrostle-draw: " << what_ << ' ' << done << " of " << total;
  if (all) out_ << '\n';
  out_ << std::flush;
  shown_ = true;
  open_ = !all;
  shown_at_ = now;
}

}  // namespace frostle
