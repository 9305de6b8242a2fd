// SPDX-License-Identifier: MIT
// Reading the settings that the organiser keeps beside a party's names
// file, as a person may have edited them.
#include "rules/party_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "draw/env.h"
#include "draw/io_error.h"
#include "testing/fault_env.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Op = FaultEnv::Op;

// Tries paths with a folder and without one, where the prefix simply goes before the whole name.
TEST(PartySettingsTest, NamesTheFilesBesideTheNamesFile) {
  EXPECT_EQ(SettingsPathFor("/home/ann/party.txt"),
            "/home/ann/settings-party.txt");
  EXPECT_EQ(KeptApartPathFor("party.txt"), "avoid-party.txt");
  EXPECT_EQ(PartyFolder("a/b/party.txt"), "a/b/");
  EXPECT_EQ(PartyFolder("party.txt"), "");
}

// A missing settings file is no error: it reads as the defaults, with kRead as its end.
TEST(PartySettingsTest, WithoutASettingsFileAllIsAsBefore) {
  TempDir dir;
  const ReadSettings read = ReadPartySettings(dir / "party.txt");
  EXPECT_EQ(read.end, SettingsEnd::kRead);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.settings, PartySettings{});
  EXPECT_EQ(read.kept_apart_path, "");
}

// Mixes what a person may write: a comment, blanks around "=", a list with an empty item, one
// without its last ";", and a key and a group that are unknown and ignored.
TEST(PartySettingsTest, ReadsAFileEditedByHand) {
  TempDir dir;
  WriteFileBytes(dir / "settings-party.txt",
                 "# the Smiths' party\n"
                 "[Party]\n"
                 "Note = Up to 20 \xE2\x82\xAC\\s\n"
                 "Paper=letter\n"
                 "NoMutualPairs=true\n"
                 "AvoidEarlierResults=true\n"
                 "EarlierResults=2024.txt;/old/2023.txt;;B\\xE9rt.txt\n"
                 "KeptApart=apart.txt\n"
                 "Colour=red\n"
                 "[Households]\n"
                 "Labels=M\xC3\xBCller;Brown\n"
                 "[Mail]\n"
                 "Server=smtps://mail.example.org\n"
                 "From=olga@example.org\n"
                 "AttachSlip=true\n"
                 "Sendmail=true\n"
                 "[Window]\n"
                 "Width=4\n");
  WriteFileBytes(dir / "apart.txt",
                 "Sender\tReceiver\nAnna\t Grandma \nno tab\n\tBert\n"
                 "B\xE9rt\tAnna\n");
  const ReadSettings read = ReadPartySettings(dir / "party.txt");
  ASSERT_EQ(read.error, "");
  PartySettings expected;
  expected.no_mutual = true;
  // The last space comes from the "\s"; a plain space at the end would be lost.
  expected.note = "Up to 20 \xE2\x82\xAC ";
  expected.paper = "letter";
  expected.avoid_earlier_results = true;
  // The relative names gain the folder, the absolute one stays as it is, the empty item is gone,
  // and "\xE9" has become one byte.
  expected.earlier_results = {dir / "2024.txt", "/old/2023.txt",
                              dir / "B\xE9rt.txt"};
  expected.kept_apart = {{"Anna", "Grandma"}, {"B\xE9rt", "Anna"}};
  expected.household_labels = {"M\xC3\xBCller", "Brown"};
  expected.mail.server = "smtps://mail.example.org";
  expected.mail.from = "olga@example.org";
  expected.mail.attach_slip = true;
  expected.mail.sendmail = true;
  EXPECT_EQ(read.settings, expected);
  EXPECT_EQ(read.kept_apart_path, dir / "apart.txt");
  // The / binds tighter than the +, so the path is joined first and then quoted.
  const std::string at = "\"" + dir / "apart.txt" + "\", line ";
  // The numbers are those of the file's lines, counting the header.
  EXPECT_EQ(read.warnings,
            (std::vector<std::string>{
                at + "3: no tab between a giver and a receiver; ignored",
                at + "4: no giver before the tab; ignored"}));
}

// Each case is a whole settings file with one fault. SETTINGS and DIR in the expected errors stand
// for paths known only at run time, which WithPaths fills in.
TEST(PartySettingsTest, RefusesAWrongValueNamingItsKey) {
  const struct {
    std::string text;
    SettingsEnd end;
    std::string error;
  } cases[] = {
      {"[Party]\nNoMutualPairs=yes\n", SettingsEnd::kRefused,
       "\"SETTINGS\": NoMutualPairs is \"yes\", not true or false"},
      {"[Party]\nAvoidEarlierResults=\n", SettingsEnd::kRefused,
       "\"SETTINGS\": AvoidEarlierResults is \"\", not true or false"},
      {"[Party]\nPaper=a4 please\n", SettingsEnd::kRefused,
       "\"SETTINGS\": Paper is \"a4 please\", not the name of a paper"},
      {"[Party]\nNote=two\\nlines\n", SettingsEnd::kRefused,
       "\"SETTINGS\": Note is \"two\\nlines\", not one line without control "
       "characters"},
      {"[Party]\nNote=a\\qb\n", SettingsEnd::kRefused,
       "\"SETTINGS\": Note is \"a\\\\qb\", holds an escape that is not \\\\, "
       "\\s, \\t, \\n, \\r, \\; or \\xHH"},
      {"[Mail]\nAttachSlip=1\n", SettingsEnd::kRefused,
       "\"SETTINGS\": AttachSlip is \"1\", not true or false"},
      {"[Mail]\nSendmail=no\n", SettingsEnd::kRefused,
       "\"SETTINGS\": Sendmail is \"no\", not true or false"},
      {"[Households]\nLabels=a;\\x4;\n", SettingsEnd::kRefused,
       "\"SETTINGS\": Labels is \"a;\\\\x4;\", holds an escape that is not "
       "\\\\, \\s, \\t, \\n, \\r, \\; or \\xHH"},
      {"Anna\nBert\n", SettingsEnd::kRefused,
       "\"SETTINGS\" is not a settings file: Key file contains line "
       "\xE2\x80\x9C"
       "Anna\xE2\x80\x9D which is not a key-value pair, "
       "group, or comment"},
      {"[Party]\nKeptApart=gone.txt\n", SettingsEnd::kCannotOpen,
       "\"DIR/gone.txt\": No such file or directory"},
      {"[Party]\nKeptApart=binary\n", SettingsEnd::kRefused,
       "\"DIR/binary\" is not an avoid file but binary data"},
  };
  TempDir dir;
  // The length is given because the bytes include a zero, where a C string would end. The literal
  // is split after "\x7F" because the E would otherwise be read as another hex digit.
  WriteFileBytes(dir / "binary", std::string("\x7F"
                                             "ELF\x02\x01\x01\0X\n",
                                             10));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case overwrites the settings file of the one before, in the same folder.
    WriteFileBytes(dir / "settings-party.txt", c.text);
    const ReadSettings read = ReadPartySettings(dir / "party.txt");
    EXPECT_EQ(read.end, c.end);
    EXPECT_EQ(read.error,
              WithPaths(c.error, {{"SETTINGS", dir / "settings-party.txt"},
                                  {"DIR", dir.path()}}));
    // Whatever was read before the fault must not reach the caller.
    EXPECT_EQ(read.settings, PartySettings{});
  }
}

// The two failures come back differently: a failed open as kCannotOpen with a message, a failed
// read as an IoError.
TEST(PartySettingsTest, SaysWhyASettingsFileCannotBeRead) {
  TempDir dir;
  // The file really exists, so the check for a missing one passes and the injected faults are what
  // fails.
  WriteFileBytes(dir / "settings-party.txt", "[Party]\nNoMutualPairs=true\n");
  {
    // The block keeps this fault apart from the read fault tried after it. env is declared before
    // scoped, so it also outlives it.
    FaultEnv env;
    env.Inject(FaultEnv::Fail(Op::kOpen, "settings-party.txt", EACCES));
    const ScopedEnv scoped(env);
    const ReadSettings read = ReadPartySettings(dir / "party.txt");
    EXPECT_EQ(read.end, SettingsEnd::kCannotOpen);
    EXPECT_EQ(read.error,
              "\"" + dir / "settings-party.txt" + "\": Permission denied");
  }
  FaultEnv env;
  env.Inject(FaultEnv::Fail(Op::kRead, "settings-party.txt", EIO));
  const ScopedEnv scoped(env);
  // No ReadSettings is returned here, so a caller has to catch this one.
  EXPECT_THROW(ReadPartySettings(dir / "party.txt"), IoError);
}

TEST(PartySettingsTest, RefusesAPipeOrADevice) {
  TempDir dir;
  // Nobody writes to the pipe, so an open or a read that waited for a writer would hang the test.
  ASSERT_EQ(mkfifo((dir / "settings-party.txt").c_str(), 0600), 0);
  const ReadSettings read = ReadPartySettings(dir / "party.txt");
  EXPECT_EQ(read.end, SettingsEnd::kRefused);
  EXPECT_EQ(read.error, "\"" + dir / "settings-party.txt" +
                            "\": Not a regular file (a pipe or a device)");
}

}  // namespace
}  // namespace frostle
