// SPDX-License-Identifier: MIT
// frostle-draw --mail and --mail-test, against a real SMTP server on
// 127.0.0.1 and a sendmail of the test's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/party_options.h"
#include "mail/sent_record.h"
#include "testing/cli_test_util.h"
#include "testing/mail_server.h"

namespace frostle {
namespace {

using Args = std::vector<std::string>;

// Gives each test a party of three names in dir_ and, when it needs one, an SMTP server whose
// files stay apart in server_dir_. A test either sends through Mail, which starts a default server
// if there is none yet, or fills server_ itself first when it needs other options or the server's
// URL beforehand.
class MailCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_ / "party.txt", "Anna\nBert\nCarla\n");
  }

  // Runs frostle-draw with args, sending through the test's server.
  CliRun Mail(Args args) {
    // A server that the test has already started is kept, so one set up to refuse addresses stays
    // in use.
    if (!server_) server_.emplace(server_dir_.path(), MailServerOptions{});
    // The options go in front, so the test's own arguments keep their order and the party's path
    // stays last. Tests of --sendmail call RunCli instead, because --smtp beside it is refused.
    args.insert(args.begin(), {"--smtp", server_->Url("smtp+plain"), "--from",
                               "olga@example.org"});
    return RunCli(args);
  }

  TempDir dir_;
  TempDir server_dir_;
  // Declared after server_dir_ and so destroyed before it: the server is gone before the directory
  // whose path it was given.
  std::optional<TestMailServer> server_;
};

TEST_F(MailCliTest, RefusesMailOptionsThatCannotWork) {
  const struct {
    Args args;
    std::string error;
  } cases[] = {
      {{"--mail", "p"}, "e-mail needs '--from=ADDRESS'"},
      {{"--mail", "--from=o@example.org", "p"},
       "e-mail needs '--smtp=URL' or '--sendmail'"},
      {{"--mail", "--from=o@example.org", "--sendmail",
        "--smtp=smtp://mail.example.org", "p"},
       "give '--smtp' or '--sendmail', not both"},
      {{"--mail", "--mail-test", "--from=o@example.org", "--sendmail", "p"},
       "give '--mail' or '--mail-test', not both"},
      {{"--from=o@example.org", "--sendmail", "p"},
       "options '--smtp', '--smtp-user', '--from', '--sendmail' and "
       "'--attach-slip' need '--mail' or '--mail-test'"},
      {{"--mail", "--from=o@example.org", "--sendmail", "-o", "-", "p"},
       "--mail keeps its record beside the results file, which --output=- "
       "does not write"},
      {{"--mail", "--from=olga", "p"},
       "invalid address \"olga\": not an e-mail address (user@example.org)"},
      {{"--mail", "--smtp=smtp+plain://mail.example.org", "p"},
       "invalid server \"smtp+plain://mail.example.org\": plain text "
       "(smtp+plain://) goes only to this machine: localhost, 127.0.0.1 or "
       "[::1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.status, 2);
    // The newline makes the message match the whole first line, while more text may follow it.
    EXPECT_TRUE(run.err.starts_with("frostle-draw: " + c.error + "\n"))
        << run.err;
  }
}

TEST_F(MailCliTest, ListsTheGiversWithoutAnAddressAndNeverAReceiver) {
  const CliRun run = Mail({"--mail", "-s", "1", dir_ / "party.txt"});
  // 7 is the status for slips left unsent. The draw itself succeeded, as the results file named on
  // the next line shows.
  EXPECT_EQ(run.status, 7) << run.err;
  EXPECT_EQ(run.out, InDir("Wrote the pairs to \"DIR/frostled-party.txt\"\n"
                           "E-mailed 0 slips; the record is "
                           "\"DIR/sent-frostled-party.txt\"\n",
                           dir_));
  EXPECT_EQ(run.err,
            InDir("frostle-draw: no e-mail address for \"Anna\", \"Bert\", "
                  "\"Carla\": no slip e-mailed to them\n"
                  "frostle-draw: 3 givers without a slip by e-mail; to send "
                  "theirs only, run again with --mail "
                  "--update=\"DIR/frostled-party.txt\"\n",
                  dir_));
  // The record is written even when no letter goes out, and then holds its header alone.
  EXPECT_EQ(ReadFileBytes(dir_ / "sent-frostled-party.txt"),
            std::string(kSentHeader) + "\n");
  EXPECT_TRUE(server_->Messages().empty());
}

// The giver whose letter at path this is, and whom it names as receiver.
std::pair<std::string, std::string> PairIn(const std::string& read) {
  // The 6 and 16 added are the lengths of the two phrases searched for, so each position is where
  // a name begins. "Hello Anna," and "Secret Santa of Bert!" give {"Anna", "Bert"}. A name ends at
  // the first comma or exclamation mark after it, so the names used here must hold neither.
  const size_t hello = read.find("Hello ") + 6;
  const size_t of = read.find("Secret Santa of ") + 16;
  return {read.substr(hello, read.find(',', hello) - hello),
          read.substr(of, read.find('!', of) - of)};
}

TEST_F(MailCliTest, MailsEachGiverOfATableThenTheRestOnly) {
  WriteFileBytes(dir_ / "party.csv",
                 "Name,E-mail,Wishes\n"
                 "Anna,anna@example.org,Books\n"
                 "Bert,bert@example.org,Tea\n"
                 "Carla,,Socks\n"
                 "Dora,dora@example.org,Jam\n");
  // Dora and Carla miss their slips for different reasons: the server refuses Dora's address, and
  // Carla's row has none. Only Anna and Bert get a letter in the first run.
  MailServerOptions refusing;
  refusing.refuse = {"dora@example.org"};
  server_.emplace(server_dir_.path(), refusing);
  const CliRun first = Mail({"--mail", dir_ / "party.csv"});
  EXPECT_EQ(first.status, 7);
  // Refused addresses are told before missing ones, and the closing count adds both kinds: Dora
  // and Carla make 2.
  EXPECT_EQ(first.err,
            "frostle-draw: no slip e-mailed to \"Dora\" <dora@example.org>: "
            "the server answered \"550 5.1.1 No such mailbox here\"\n"
            "frostle-draw: no e-mail address for \"Carla\": no slip e-mailed "
            "to them\n" +
                InDir("frostle-draw: 2 givers without a slip by e-mail; to "
                      "send theirs only, run again with --mail "
                      "--update=\"DIR/frostled-party.csv\"\n",
                      dir_));
  EXPECT_NE(first.out.find("E-mailed 2 slips; the record is"),
            std::string::npos);
  // The test cannot know who draws whom, so it takes the pairs from the saved results and holds
  // each letter against them.
  const std::set<NamePair> pairs =
      ResultPairSet(ReadFileBytes(dir_ / "frostled-party.csv"));
  const std::map<std::string, std::string> wishes = {
      {"Anna", "Books"}, {"Bert", "Tea"}, {"Carla", "Socks"}, {"Dora", "Jam"}};
  // Messages are read one at a time, since the checks below are about what a single letter gives
  // away.
  for (const std::string& message : server_->Messages()) {
    const std::string read = CheckedMessages({message});
    const auto pair = PairIn(read);
    EXPECT_EQ(pairs.count(pair), 1u) << read;
    EXPECT_NE(read.find("Their wishes: " + wishes.at(pair.second)),
              std::string::npos);
    for (const auto& [name, wish] : wishes) {
      // What remains must not appear at all: a letter from Anna about Bert may hold neither Carla,
      // Dora, Socks nor Jam. Skipping the giver also leaves their own wish unchecked.
      if (name == pair.first || name == pair.second) continue;
      EXPECT_EQ(read.find(name), std::string::npos) << read;
      EXPECT_EQ(read.find(wish), std::string::npos) << read;
    }
  }
  // Dora's address works again: only her letter goes.
  TempDir again_dir;
  // Replacing the server, with a directory of its own, makes the envelopes below those of the
  // second run alone.
  server_.emplace(again_dir.path(), MailServerOptions{});
  const CliRun again = Mail(
      {"--mail", "--update", dir_ / "frostled-party.csv", dir_ / "party.csv"});
  // Carla still has no address, so the run ends with 7 although Dora's letter went.
  EXPECT_EQ(again.status, 7) << again.err;
  // The update must keep the pairs as they were, or the letters already sent to Anna and Bert
  // would name the wrong person.
  EXPECT_EQ(ResultPairSet(ReadFileBytes(dir_ / "frostled-party.csv")), pairs);
  EXPECT_NE(again.out.find("E-mailed 1 slip (2 sent before)"),
            std::string::npos)
      << again.out;
  // An envelope is the sender's line followed by the recipient's, so this is a single letter, to
  // Dora.
  EXPECT_EQ(server_->Envelopes(), Args{"olga@example.org\ndora@example.org\n"});
  const std::vector<SentLetter> record =
      ReadSentRecord(dir_ / "sent-frostled-party.csv").letters;
  // Two letters from the first run and Dora's added after them. This is an ASSERT because
  // record[2] is read next.
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[2].giver, "Dora");
  const std::string text = ReadFileBytes(dir_ / "sent-frostled-party.csv");
  EXPECT_EQ(text.find("Books"), std::string::npos);
  EXPECT_EQ(text.find("Jam"), std::string::npos);
}

TEST_F(MailCliTest, TakesTheAddressesOfThePeopleBesideTheParty) {
  // No option names this file: --party finds it beside party.txt by the "people-" before the
  // party's file name.
  WriteFileBytes(dir_ / "people-party.txt",
                 "Name\tE-mail\nAnna\tanna@example.org\n"
                 "Bert\tbert@example.org\nCarla\tcarla@example.org\n");
  const CliRun run = Mail({"--mail", "--party", dir_ / "party.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(server_->Messages().size(), 3u);
}

TEST_F(MailCliTest, SendsTheOrganiserAMaskedSampleWithTheSlip) {
  const CliRun run = Mail({"--mail-test", "--attach-slip", "--paper=a4",
                           "--note", "Up to 20 EUR", dir_ / "party.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Sent olga@example.org the letter of \"Anna\" as a "
            "sample, whom they give to hidden\n");
  // A sample leaves no results behind, so the real draw is still to come.
  EXPECT_FALSE(PathExists(dir_ / "frostled-party.txt"));
  // One letter only, with the organiser as both sender and recipient.
  ASSERT_EQ(server_->Envelopes(), Args{"olga@example.org\nolga@example.org\n"});
  const std::string read = CheckedMessages(server_->Messages());
  // The header shows the giver's name as in a real letter, but with the organiser's address.
  EXPECT_NE(read.find("To: Anna <olga@example.org>\n"), std::string::npos)
      << read;
  EXPECT_NE(read.find("Up to 20 EUR"), std::string::npos) << read;
  // Anna's receiver can be either of the other two, so both names must be missing.
  EXPECT_EQ(read.find("Bert"), std::string::npos) << read;
  EXPECT_EQ(read.find("Carla"), std::string::npos) << read;
  EXPECT_NE(read.find("Attachment: application/pdf slip.pdf"),
            std::string::npos);
}

TEST_F(MailCliTest, TakesTheServerAndTheSenderFromTheParty) {
  // Started by hand because its URL has to be in the settings file before the run. RunCli is used
  // below, as Mail would pass --smtp and --from and hide whether the file is read.
  server_.emplace(server_dir_.path(), MailServerOptions{});
  WriteFileBytes(dir_ / "settings-party.txt",
                 "[Mail]\nServer=" + server_->Url("smtp+plain") +
                     "\nFrom=olga@example.org\nFromName=Olga\n");
  const CliRun run = RunCli({"--mail-test", "--party", dir_ / "party.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string read = CheckedMessages(server_->Messages());
  EXPECT_NE(read.find("From: Olga <olga@example.org>\n"), std::string::npos)
      << read;
}

TEST_F(MailCliTest, HandsTheSampleToSendmail) {
  WriteFileBytes(dir_ / "sendmail", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " +
                                        dir_ / "args" + "\ncat > " +
                                        dir_ / "stdin" + "\n");
  // The script has to be executable to be run by its path.
  chmod((dir_ / "sendmail").c_str(), 0700);
  const CliRun run =
      RunCli({"--mail-test", "--from=olga@example.org",
              "--sendmail=" + dir_ / "sendmail", dir_ / "party.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The address after -f is the sender and the last one the recipient. The "--" between them ends
  // the options, so a recipient is not read as one.
  EXPECT_EQ(ReadFileBytes(dir_ / "args"),
            "-oi\n-f\nolga@example.org\n--\nolga@example.org\n");
  EXPECT_NE(ReadFileBytes(dir_ / "stdin")
                .find("Subject: Your Secret Santa "
                      "slip\nDate: "),
            std::string::npos);
}

TEST_F(MailCliTest, CheckLeavesTheMailAside) {
  // The program named by --sendmail does not exist, so status 0 shows that --check never tries to
  // run it.
  const CliRun run =
      RunCli({"--check", "--mail-test", "--from=olga@example.org",
              "--sendmail=" + dir_ / "none", dir_ / "party.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A draw is possible: 3 names.\n");
}

TEST_F(MailCliTest, SaysWhyTheSampleWasNotSent) {
  const CliRun run =
      RunCli({"--mail-test", "--from=olga@example.org",
              "--sendmail=" + dir_ / "none", dir_ / "party.txt"});
  // The same missing program as in the test of --check, but now the letter is really handed over,
  // and the failure gives the status of unsent mail.
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.err, InDir("frostle-draw: the sample was not sent: Cannot run "
                           "\"DIR/none\": No such file or directory\n",
                           dir_));
}

}  // namespace
}  // namespace frostle
