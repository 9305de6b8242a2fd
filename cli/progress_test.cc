// SPDX-License-Identifier: MIT
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A clock that stands still until a test moves it.
struct StoppedClock {
  Clock::time_point now{};
  Progress::Clock Read() {
    return [this] { return now; };
  }
};

TEST(ProgressTest, ShowsALineInPlaceOnlyOnceTheWorkHasTakenASecond) {
  // Each step: the time since the start, pages done of 50, and what the
  // terminal gets.
  const struct {
    int ms;
    int done;
    std::string shown;
  } steps[] = {
      {0, 1, ""},
      {999, 10, ""},
      {1000, 11, "\rfrostle-draw: printing page 11 of 50"},
      {1050, 12, ""},  // too soon after the last
      {1100, 13, "\rfrostle-draw: printing page 13 of 50"},
      {1150, 50, "\rfrostle-draw: printing page 50 of 50\n"},
      {5000, 50, ""},
  };
  StoppedClock clock;
  std::ostringstream terminal;
  Progress progress(terminal, true, "printing page", clock.Read());
  for (const auto& step : steps) {
    clock.now = Clock::time_point(milliseconds(step.ms));
    terminal.str("");
    progress.Update(step.done, 50);
    EXPECT_EQ(terminal.str(), step.shown) << "at " << step.ms << " ms";
  }
}

TEST(ProgressTest, EndsTheLineWhenTheWorkStopsShort) {
  StoppedClock clock;
  std::ostringstream terminal;
  {
    Progress progress(terminal, true, "printing page", clock.Read());
    clock.now += milliseconds(1500);
    progress.Update(3, 50);
  }
  EXPECT_EQ(terminal.str(), "\rfrostle-draw: printing page 3 of 50\n");
}

TEST(ProgressTest, ShowsNothingWhenQuickOrNotOnATerminal) {
  for (const bool terminal : {true, false}) {
    StoppedClock clock;
    std::ostringstream out;
    {
      Progress progress(out, terminal, "printing page", clock.Read());
      // Quick work on a terminal; slow work elsewhere.
      clock.now += milliseconds(terminal ? 900 : 60'000);
      progress.Update(25, 50);
      progress.Update(50, 50);
    }
    EXPECT_EQ(out.str(), "") << (terminal ? "quick" : "not a terminal");
  }
}

// What a run with slips shows on standard error, when that is a terminal
// or not, and the Env's clock runs ahead by a second and a half before the
// third slip is written.
std::string ShownByARun(bool terminal, bool slow) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", kFiveNames);
  FaultEnv env;
  if (slow) {
    // The results' write and two slips' come first.
    env.Inject(FaultEnv::Do(
        FaultEnv::Op::kWrite, ".",
        [&env] { env.AdvanceClock(milliseconds(1500)); }, 4));
  }
  ScopedEnv scoped(env);
  std::ostringstream out, err;
  EXPECT_EQ(RunDrawCli({"-s1", "--slips", dir / "slips", dir / "party.txt"},
                       out, err, terminal),
            0);
  return err.str();
}

TEST(ProgressTest, ShowsHowFarTheSlipsOfARunThatTakesLongHaveCome) {
  EXPECT_EQ(ShownByARun(true, true),
            "\rfrostle-draw: writing slip 3 of 5"
            "\rfrostle-draw: writing slip 5 of 5\n");
  EXPECT_EQ(ShownByARun(true, false), "");
  EXPECT_EQ(ShownByARun(false, true), "");
}

}  // namespace
}  // namespace frostle
