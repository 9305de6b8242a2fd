// SPDX-License-Identifier: MIT
#include "mail/sendmail_sender.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/test_util.h"

namespace frostle {
namespace {

using Outcome = Delivery::Outcome;

// Runs SendmailSender against a shell script that stands in for the system's sendmail.
// FakeSendmail() writes the script to the test's own folder, Send() runs it, and the test then
// compares the Delivery with the status the script ended with, and the files args and stdin with
// what the script was handed.
class SendmailSenderTest : public ::testing::Test {
 protected:
  // A sendmail that keeps its arguments and standard input, says said on
  // standard error and ends with status.
  std::string FakeSendmail(int status, const std::string& said = "") {
    const std::string path = dir_ / "sendmail";
    // said lands inside the single-quoted format of the script's printf, so it must hold no single
    // quote or percent sign, and a backslash and n in it come out as a line end.
    WriteFileBytes(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir_ / "args" +
                             "\ncat > " + dir_ / "stdin" + "\nprintf '" + said +
                             "' >&2\nexit " + std::to_string(status) + "\n");
    // The script is run as a program, so its owner needs the execute bit.
    chmod(path.c_str(), 0700);
    return path;
  }

  TempDir dir_;
};

TEST_F(SendmailSenderTest, HandsTheMessageOverWithLineFeeds) {
  SendmailSender sender(FakeSendmail(0));
  const Delivery delivery = sender.Send("olga@example.org", "anna@example.org",
                                        "Subject: Hi\r\n\r\nHello\r\n.\r\n");
  EXPECT_EQ(delivery.outcome, Outcome::kSent) << delivery.reason;
  EXPECT_EQ(ReadFileBytes(dir_ / "args"),
            "-oi\n-f\nolga@example.org\n--\nanna@example.org\n");
  // The line with only a dot must arrive too: -oi tells sendmail not to take it for the end of the
  // message.
  EXPECT_EQ(ReadFileBytes(dir_ / "stdin"), "Subject: Hi\n\nHello\n.\n");
}

TEST_F(SendmailSenderTest, TellsItsStatus) {
  struct Case {
    int status;
    Outcome outcome;
    std::string reason;
  };
  const Case cases[] = {
      {75, Outcome::kLater,
       "\"DIR/sendmail\" ended with status 75: \"queue full\""},
      {67, Outcome::kRefused,
       "\"DIR/sendmail\" ended with status 67: \"queue full\""},
  };
  for (const Case& c : cases) {
    // The script says two lines, "queue full" and "more"; the reasons above quote the first only.
    SendmailSender sender(FakeSendmail(c.status, "queue full\\nmore\\n"));
    const Delivery delivery =
        sender.Send("olga@example.org", "anna@example.org", "Hi\r\n");
    EXPECT_EQ(delivery.outcome, c.outcome) << c.status;
    EXPECT_EQ(delivery.reason, WithPaths(c.reason, {{"DIR", dir_.path()}}));
  }
}

TEST_F(SendmailSenderTest, AMissingProgramIsABrokenWayOut) {
  // Nothing makes this file, so the start itself fails and there is no exit status to judge.
  SendmailSender sender(dir_ / "none");
  const Delivery delivery =
      sender.Send("olga@example.org", "anna@example.org", "Hi\r\n");
  EXPECT_EQ(delivery.outcome, Outcome::kBroken);
  EXPECT_EQ(delivery.reason, WithPaths("Cannot run \"DIR/none\": No such file "
                                       "or directory",
                                       {{"DIR", dir_.path()}}));
}

}  // namespace
}  // namespace frostle
