// SPDX-License-Identifier: MIT
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "cli/cli_test_util.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Op = FaultEnv::Op;

// What a run with slips shows on standard error, when that is a terminal
// or not, and the clock runs ahead by a second and a half when the third
// slip is written.
std::string ShownBy(bool terminal, bool slow) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "A\nB\nC\nD\nE\n");
  FaultEnv env;
  if (slow) {
    // The results' write and two slips' come first.
    env.Inject(FaultEnv::Do(
        Op::kWrite, ".",
        [&env] { env.AdvanceClock(std::chrono::milliseconds(1500)); }, 4));
  }
  ScopedEnv scoped(env);
  std::ostringstream out, err;
  EXPECT_EQ(RunDrawCli({"-s1", "--slips", dir / "slips", dir / "party.txt"},
                       out, err, terminal),
            0);
  return err.str();
}

TEST(ProgressLineTest, ShowsOnATerminalHowFarARunThatTakesLongHasCome) {
  const std::string shown = ShownBy(true, true);
  // The line is cleared before each step and at the end; the slips
  // written before the second had passed go unsaid.
  EXPECT_TRUE(shown.starts_with(
      "\r\033[Kfrostle-draw: writing the slips: 3 of 5\r\033[K"))
      << ::testing::PrintToString(shown);
  EXPECT_NE(shown.find("\r\033[Kfrostle-draw: naming the slips: 1 of 5"),
            std::string::npos)
      << ::testing::PrintToString(shown);
  EXPECT_TRUE(shown.ends_with(
      "\r\033[Kfrostle-draw: syncing the slips to the disk\r\033[K"))
      << ::testing::PrintToString(shown);
}

TEST(ProgressLineTest, ShowsNothingForAQuickRunOrAnywhereButOnATerminal) {
  EXPECT_EQ(ShownBy(true, false), "");
  EXPECT_EQ(ShownBy(false, true), "");
}

TEST(ProgressLineTest, ShowsEachStepAtMostTenTimesASecond) {
  FaultEnv env;
  ScopedEnv scoped(env);
  std::ostringstream err;
  ProgressLine line(err, true);
  env.AdvanceClock(std::chrono::seconds(2));
  for (int done = 1; done <= 3; ++done) line.Show(Step::kWrite, done, 3);
  env.AdvanceClock(std::chrono::milliseconds(100));
  line.Show(Step::kWrite, 3, 3);
  line.Show(Step::kName, 1, 3);
  line.Show(Step::kName, 2, 3);
  line.Clear();
  line.Clear();
  EXPECT_EQ(err.str(),
            "\r\033[Kfrostle-draw: writing the slips: 1 of 3"
            "\r\033[Kfrostle-draw: writing the slips: 3 of 3"
            "\r\033[Kfrostle-draw: naming the slips: 1 of 3"
            "\r\033[K");
}

}  // namespace
}  // namespace frostle
