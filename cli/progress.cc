// SPDX-License-Identifier: MIT
#include "cli/progress.h"

#include <ctime>
#include <string>

#include "draw/env.h"

namespace frostle {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

// Back to the start of the line, and blank to its end.
constexpr char kBlankLine[] = "\r\033[K";

}  // namespace

ProgressLine::ProgressLine(std::ostream& err, bool terminal)
    : err_(err), terminal_(terminal), start_(terminal ? Now() : 0) {}

int64_t ProgressLine::Now() {
  struct timespec now {};
  Env::Current().ClockGettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * kSecond + now.tv_nsec;
}

void ProgressLine::Show(Step step, int64_t done, int64_t total) {
  if (!terminal_) return;
  const int64_t now = Now();
  if (now - start_ < kSecond ||
      (shown_ && step == step_ && now - shown_at_ < kSecond / 10)) {
    return;
  }
  std::string text = "frostle-draw: ";
  switch (step) {
    case Step::kWrite:
      text += "writing the slips: ";
      break;
    case Step::kName:
      text += "naming the slips: ";
      break;
    case Step::kSync:
      text += "syncing the slips to the disk";
      break;
  }
  if (total > 0) text += std::to_string(done) + " of " + std::to_string(total);
  err_ << kBlankLine << text << std::flush;
  shown_ = true;
  shown_at_ = now;
  step_ = step;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  err_ << kBlankLine << std::flush;
  shown_ = false;
}

}  // namespace frostle
