// SPDX-License-Identifier: MIT
#include "cli/run_messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "testing/fault_env.h"

namespace frostle {
namespace {

// Checks the wording of messages and which stream they reach, with string streams in place of the
// standard ones. The last test also replaces the Env, so that a clock moved by hand decides when
// progress is shown.
TEST(RunMessagesTest, SaysEachThingOnALineOfItsOwnNamingTheProgram) {
  std::ostringstream out, err;
  RunMessages messages(out, err, false);
  messages.Say("warning: a");
  EXPECT_EQ(messages.Fail(kCannotOpen, "\"b\": No such file or directory"),
            kCannotOpen);
  EXPECT_EQ(messages.CannotSave("c\td", "Is a directory"), kCannotSave);
  messages.out() << "Wrote the pairs\n";
  EXPECT_EQ(err.str(),
            "frostle-draw: warning: a\n"
            "frostle-draw: \"b\": No such file or directory\n"
            "frostle-draw: \"c\\td\": Is a directory\n");
  EXPECT_EQ(out.str(), "Wrote the pairs\n");
}

TEST(RunMessagesTest, CountsInTheSingularForOneOnly) {
  const struct {
    size_t count;
    std::string said;
  } cases[] = {{0, "0 slips"}, {1, "1 slip"}, {2, "2 slips"}};
  for (const auto& c : cases) EXPECT_EQ(Counted(c.count, "slip"), c.said);
}

// Progress is timed by the Env's clock, which tests move on at will.
TEST(RunMessagesTest, ShowsProgressOnATerminalByTheEnvsClock) {
  for (const bool terminal : {true, false}) {
    FaultEnv env;
    ScopedEnv scoped(env);
    std::ostringstream out, err;
    RunMessages messages(out, err, terminal);
    {
      // The inner block ends progress before err is compared, so that whatever its end writes is
      // in the text.
      Progress progress = messages.ShowProgress("naming slip");
      progress.Update(1, 4);
      // The update made at once leaves no trace in the expected text; the one 1.5 seconds later
      // does, and only on a terminal.
      env.AdvanceClock(std::chrono::milliseconds(1500));
      progress.Update(2, 4);
    }
    EXPECT_EQ(err.str(),
              terminal ? "\rfrostle-draw: naming slip 2 of 4\n" : "");
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace frostle
