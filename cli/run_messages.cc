// SPDX-License-Identifier: MIT
#include "cli/run_messages.h"

#include <chrono>
#include <ctime>

#include "draw/env.h"
#include "names/quote.h"

namespace frostle {

// Formats what a run reports: Fail and CannotSave both end in Say, so a failure becomes one
// prefixed line on err_ and its status can be returned in the same statement.
void RunMessages::Say(const std::string& text) {
  err_ << "frostle-draw: " << text << '\n';
}

int RunMessages::Fail(int status, const std::string& text) {
  Say(text);
  return status;
}

int RunMessages::CannotSave(const std::string& path,
                            const std::string& reason) {
  return Fail(kCannotSave, Quoted(path) + ": " + reason);
}

Progress RunMessages::ShowProgress(std::string what) {
  // The clock function asks for Env::Current() at each call, so an Env put in place by a test
  // times the progress.
  return Progress(err_, err_is_terminal_, std::move(what), [] {
    struct timespec now {};
    Env::Current().ClockGettime(CLOCK_MONOTONIC, &now);
    return std::chrono::steady_clock::time_point(
        std::chrono::seconds(now.tv_sec) +
        std::chrono::nanoseconds(now.tv_nsec));
  });
}

std::string Counted(size_t count, const std::string& thing) {
  return std::to_string(count) + ' ' + thing + (count == 1 ? "" : "s");
}

}  // namespace frostle
