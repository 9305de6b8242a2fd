// SPDX-License-Identifier: MIT
#include "mail/sent_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/test_util.h"

namespace frostle {
namespace {

// Checks the record of letters sent from its name to its bytes: where it is kept, that what is
// written reads back equal, that a missing file means no letters, and that malformed text is
// refused with the file and the cause named. The tests that touch files each make their own
// TempDir, so they share no state and can run in any order.
TEST(SentRecordTest, IsNamedAfterTheResultsBesideThem) {
  EXPECT_EQ(SentRecordPathFor("frostled-party.txt"), "sent-frostled-party.txt");
  EXPECT_EQ(SentRecordPathFor("/home/ann/frostled-party.txt"),
            "/home/ann/sent-frostled-party.txt");
}

TEST(SentRecordTest, KeepsAnyNameThroughWritingAndReading) {
  TempDir dir;
  // The giver names hold what could upset the format: a tab, a line feed, a byte that is not
  // UTF-8, and spaces at both ends.
  const std::vector<SentLetter> letters = {
      {"Anna", "anna@example.org", "<1@example.org>"},
      {"Tab\tand\nline \xff", "x@example.org", "<2@example.org>"},
      {" Bert ", "bert@example.org", "<3@example.org>"},
  };
  const std::string path = dir / "sent-frostled-party.txt";
  ASSERT_EQ(WriteSentRecord(path, letters), "");
  const SentRecord read = ReadSentRecord(path);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.letters, letters);
  // Pins the bytes on disk, not just the round trip: the tab in a name becomes a backslash and a
  // t, so each line keeps exactly two real tabs.
  EXPECT_EQ(ReadFileBytes(path),
            "Giver\tAddress\tMessage-ID\n"
            "Anna\tanna@example.org\t<1@example.org>\n"
            "Tab\\tand\\nline \\xFF\tx@example.org\t<2@example.org>\n"
            "\\sBert\\s\tbert@example.org\t<3@example.org>\n");
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask leaves the permission bits; the owner alone may read whom letters went to.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SentRecordTest, NoFileIsNoneSent) {
  TempDir dir;
  const SentRecord read = ReadSentRecord(dir / "sent-frostled-party.txt");
  EXPECT_EQ(read.error, "");
  EXPECT_TRUE(read.letters.empty());
}

TEST(SentRecordTest, RefusesWhatIsNotARecord) {
  TempDir dir;
  // In order: a wrong header, a field too few, a field too many, and a last line that has its
  // three fields but no line feed.
  const std::pair<std::string, std::string> cases[] = {
      {"Sender\tReceiver\nA\tB\n", "\"DIR/r\" is not a record of letters sent"},
      {"Giver\tAddress\tMessage-ID\nA\tB\n",
       "\"DIR/r\", line 2: not a giver, an address and a Message-ID"},
      {"Giver\tAddress\tMessage-ID\nA\tB\tC\tD\n",
       "\"DIR/r\", line 2: not a giver, an address and a Message-ID"},
      {"Giver\tAddress\tMessage-ID\nA\tb@c\t<d>",
       "\"DIR/r\": the last line is cut short"},
  };
  for (const auto& [text, error] : cases) {
    WriteFileBytes(dir / "r", text);
    const SentRecord read = ReadSentRecord(dir / "r");
    EXPECT_EQ(read.error, WithPaths(error, {{"DIR", dir.path()}})) << text;
    EXPECT_TRUE(read.letters.empty());
  }
}

}  // namespace
}  // namespace frostle
