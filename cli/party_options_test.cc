// SPDX-License-Identifier: MIT
// frostle-draw --party: a party drawn with what the organiser keeps
// beside its names file.
#include "cli/party_options.h"

#include <gtest/gtest.h>

#include "testing/cli_test_util.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;

// The options of args once the party's settings are applied.
CliOptions Applied(const Args& args) {
  const ParsedArgs parsed = ParseArgs(args);
  EXPECT_TRUE(parsed.options) << parsed.error;
  // EXPECT_TRUE lets the function go on after a failure, so a failed parse falls back to default
  // options here instead of reading an empty optional.
  CliOptions options = parsed.options.value_or(CliOptions{});
  EXPECT_EQ(ApplyParty(options).error, "");
  return options;
}

TEST(PartyOptionsTest, AddsWhatIsSavedBesideTheParty) {
  TempDir dir;
  const std::string party = dir / "party.txt";
  // Nothing stands in the folder yet, not even party.txt: settings that do not exist are no error
  // and leave the lists empty.
  const CliOptions bare = Applied({"--party", party});
  EXPECT_TRUE(bare.households_files.empty());
  EXPECT_TRUE(bare.avoid_files.empty());
  EXPECT_FALSE(bare.no_mutual);
  WriteFileBytes(dir / "households-party.txt", "Anna\tBert\n");
  WriteFileBytes(dir / "avoid-party.txt", "Sender\tReceiver\nAnna\tCora\n");
  // The two earlier results show how paths are taken: 2025.txt is looked for beside the party,
  // while /old/2024.txt, being absolute, stays as it is.
  WriteFileBytes(dir / "settings-party.txt",
                 "[Party]\nNoMutualPairs=true\nNote=20 EUR\nPaper=letter\n"
                 "AvoidEarlierResults=true\n"
                 "EarlierResults=2025.txt;/old/2024.txt\n"
                 "KeptApart=avoid-party.txt\n");
  // One file of each kind is also given by hand, so the lists below show the order too: what the
  // party keeps comes first, then h.txt and a.txt.
  const CliOptions all = Applied({"--party", party, "--households", "h.txt",
                                  "--avoid", "a.txt", "--print", "s.pdf"});
  EXPECT_EQ(all.households_files,
            (Args{dir / "households-party.txt", "h.txt"}));
  EXPECT_EQ(all.avoid_files, (Args{dir / "2025.txt", "/old/2024.txt",
                                   dir / "avoid-party.txt", "a.txt"}));
  EXPECT_TRUE(all.no_mutual);
  EXPECT_EQ(all.note, "20 EUR");
  EXPECT_EQ(all.paper, "letter");
  // Given on the command line, the note and paper win; without slips
  // there is nothing to print them on.
  const CliOptions given = Applied({"--party", party, "--print", "s.pdf",
                                    "--paper", "a4", "--note", "Ours"});
  EXPECT_EQ(given.paper, "a4");
  EXPECT_EQ(given.note, "Ours");
  const CliOptions plain = Applied({"--party", party});
  EXPECT_EQ(plain.note, "");
  EXPECT_FALSE(plain.paper);
  // Text slips take the note as well, though not the paper, which is for printed slips.
  EXPECT_EQ(Applied({"--party", party, "--slips", "out"}).note, "20 EUR");
}

// The settings name an earlier result but switch its use off, so the list must stay empty even
// though 2025.txt is known.
TEST(PartyOptionsTest, LeavesEarlierResultsAsideUnlessToBeAvoided) {
  TempDir dir;
  WriteFileBytes(dir / "settings-party.txt",
                 "[Party]\nAvoidEarlierResults=false\n"
                 "EarlierResults=2025.txt\n");
  EXPECT_TRUE(Applied({"--party", dir / "party.txt"}).avoid_files.empty());
}

// Runs the whole program, so that the exit status and the message on stderr are checked as a user
// meets them. A value that is neither true nor false ends in status 4, a file that is not there in
// 3.
TEST(PartyOptionsTest, SaysWhyTheSettingsCannotBeTaken) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\nCora\n");
  const struct {
    std::string settings;
    int status;
    std::string err;
  } cases[] = {
      {"[Party]\nNoMutualPairs=1\n", 4,
       "frostle-draw: \"DIR/settings-party.txt\": NoMutualPairs is \"1\", not "
       "true or false\n"},
      {"[Party]\nKeptApart=gone.txt\n", 3,
       "frostle-draw: \"DIR/gone.txt\": No such file or directory\n"},
      {"[Party]\nAvoidEarlierResults=true\nEarlierResults=gone.txt\n", 3,
       "frostle-draw: \"DIR/gone.txt\": No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteFileBytes(dir / "settings-party.txt", c.settings);
    const CliRun run = RunCli({"--party", dir / "party.txt"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, InDir(c.err, dir));
    // The run must stop before the draw leaves a results file behind.
    EXPECT_FALSE(PathExists(dir / "frostled-party.txt"));
  }
}

TEST(PartyOptionsTest, PutsThePartysNoteOnItsSlips) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  WriteFileBytes(dir / "settings-party.txt", "[Party]\nNote=Up to 20 EUR\n");
  // No --note is given, so the text can come from the settings alone. The fixed seed makes the run
  // repeatable.
  const CliRun run = RunCli(
      {"--seed", "1", "--slips", dir / "slips", "--party", dir / "party.txt"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string slip = ReadFileBytes(dir / "slips/Anna.txt");
  // The newline in the search makes the note start a line of its own on the slip.
  EXPECT_NE(slip.find("\nUp to 20 EUR"), std::string::npos) << slip;
}

TEST(PartyOptionsTest, MailsAsThePartySaysUnlessToldOtherwise) {
  TempDir dir;
  WriteFileBytes(dir / "party.txt", "Anna\nBert\n");
  // Both ways to mail are set. Sendmail is asked first in ApplyMail, so it wins and the server is
  // dropped.
  WriteFileBytes(dir / "settings-party.txt",
                 "[Mail]\nServer=smtps://mail.example.org\nSendmail=true\n");
  const CliOptions party = Applied({"--mail", "--party", dir / "party.txt"});
  EXPECT_EQ(party.sendmail, std::optional<std::string>(""));
  EXPECT_EQ(party.smtp_url, "");
  // A server given by hand shuts out the party's sendmail too: it stays nullopt, not an empty
  // string.
  const CliOptions told = Applied({"--mail", "--smtp=smtp://localhost",
                                   "--party", dir / "party.txt"});
  EXPECT_EQ(told.sendmail, std::nullopt);
  EXPECT_EQ(told.smtp_url, "smtp://localhost");
}

}  // namespace
}  // namespace frostle
