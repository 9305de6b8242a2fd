// SPDX-License-Identifier: MIT
#include "mail/mail_run.h"

#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

#include "mail/smtp_sender.h"
#include "testing/mail_server.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Outcome = Delivery::Outcome;

// Anna gives to Bert, Bert to Carla and so on round; Emil has no address.
std::vector<RunLetter> Party() {
  const std::string names[] = {"Anna", "Bert", "Carla", "Dora", "Emil"};
  std::vector<RunLetter> letters;
  for (int k = 0; k < 5; ++k) {
    // Each of the five gets an address here, Emil too; a test that needs a giver without one
    // clears it in its own copy.
    std::string address = names[k] + "@example.org";
    address[0] = static_cast<char>(address[0] - 'A' + 'a');
    letters.push_back({{names[k], address, names[(k + 1) % 5], "", ""}, false});
  }
  return letters;
}

// Keeps one record across the SendTo() calls of a test while each call gets a new server, so a
// second call acts as a later run for the same party. told_ grows from call to call as well.
class MailRunTest : public ::testing::Test {
 protected:
  // Sends letters to a new server of options, recording each giver told of.
  MailRunResult SendTo(const MailServerOptions& options,
                       const std::vector<RunLetter>& letters,
                       const MailRunHooks& hooks = {}) {
    servers_.emplace_back();
    // Ends the server of the call before, if there was one, so Recipients() and
    // server_->Messages() speak of the latest run only.
    server_.emplace(servers_.back().path(), options);
    SmtpSettings settings;
    settings.url = server_->Url("smtp+plain");
    settings.timeout_seconds = 5;
    SmtpSender sender(settings);
    // Replaces progress alone: a test's cancelled hook still goes through, but a progress hook of
    // its own would be lost.
    MailRunHooks told = hooks;
    told.progress = [this](int64_t done, int64_t total,
                           const std::string& giver, const Delivery&) {
      told_.push_back(std::to_string(done) + "/" + std::to_string(total) + " " +
                      giver);
    };
    return SendLetters(letters, frame_, sender, record_, told);
  }

  // The givers of the record, in order.
  std::vector<std::string> Recorded() {
    std::vector<std::string> givers;
    // Binding to a member of the temporary that ReadSentRecord() returns keeps the whole of it
    // alive until the loop ends.
    for (const SentLetter& letter : ReadSentRecord(record_).letters)
      givers.push_back(letter.giver);
    return givers;
  }

  // The first address of each envelope the server kept.
  std::vector<std::string> Recipients() {
    std::vector<std::string> to;
    for (const std::string& envelope : server_->Envelopes()) {
      // Skips the envelope's first line; the address is the whole of the second.
      const size_t line = envelope.find('\n') + 1;
      to.push_back(envelope.substr(line, envelope.find('\n', line) - line));
    }
    return to;
  }

  // Must stay before record_, whose first value is a path inside it.
  TempDir dir_;
  std::string record_ = dir_ / "sent-frostled-party.txt";
  LetterFrame frame_{"Olga", "olga@example.org", "", std::nullopt};
  // Declared before server_, so that the server is destroyed before the directory it was given. A
  // list leaves its earlier elements in place when one is added.
  std::list<TempDir> servers_;
  std::optional<TestMailServer> server_;
  std::vector<std::string> told_;
};

TEST_F(MailRunTest, EachGiverLearnsTheirOwnReceiverOnly) {
  std::vector<RunLetter> letters = Party();
  letters[4].letter.address.clear();
  MailServerOptions refusing;
  // One refused recipient must not end the run: Dora comes after Carla and still gets her letter.
  refusing.refuse = {"carla@example.org"};
  const MailRunResult result = SendTo(refusing, letters);
  EXPECT_EQ(result.sent, (std::vector<std::string>{"Anna", "Bert", "Dora"}));
  EXPECT_EQ(result.no_address, std::vector<std::string>{"Emil"});
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].giver, "Carla");
  EXPECT_TRUE(result.stopped.empty());
  EXPECT_FALSE(result.AllSent());
  // Progress counts every letter dealt with, not only those sent, so Carla's refusal and Emil's
  // missing address still bring it to 5/5.
  EXPECT_EQ(told_,
            (std::vector<std::string>{"1/5 Anna", "2/5 Bert", "3/5 Carla",
                                      "4/5 Dora", "5/5 Emil"}));
  EXPECT_EQ(Recorded(), result.sent);
  const std::vector<std::string> messages = server_->Messages();
  ASSERT_EQ(messages.size(), 3u);
  // Where Anna, Bert and Dora stand in letters. The k-th message and the k-th record entry both
  // belong to the k-th of them, as all follow the order of sending.
  const int givers[] = {0, 1, 3};
  const std::vector<SentLetter> record = ReadSentRecord(record_).letters;
  for (int k = 0; k < 3; ++k) {
    const Letter& letter = letters[givers[k]].letter;
    const std::string read = CheckedMessages({messages[k]});
    EXPECT_NE(read.find("To: " + letter.giver + " <" + letter.address + ">"),
              std::string::npos);
    EXPECT_NE(read.find("Secret Santa of " + letter.receiver + "!"),
              std::string::npos);
    for (const RunLetter& other : letters) {
      const std::string& name = other.letter.giver;
      // Anna's message may name Anna and Bert, but not Carla, Dora or Emil. Olga is in no letter
      // of the list, so her name in From does not matter.
      if (name == letter.giver || name == letter.receiver) continue;
      EXPECT_EQ(read.find(name), std::string::npos) << name << " in " << read;
    }
    // Looks in the raw file for the whole Message-ID, which ties each record entry to the very
    // message that went out.
    EXPECT_NE(ReadFileBytes(messages[k]).find("Message-ID: " + record[k].id),
              std::string::npos);
  }
}

TEST_F(MailRunTest, SendingAgainAfterADroppedConnectionSendsTheRestOnly) {
  MailServerOptions dropping;
  // The server takes three letters, then the connection fails on Dora's. That counts as her
  // failure and stops the run, so Emil is never tried.
  dropping.drop_after = 3;
  const MailRunResult broken = SendTo(dropping, Party());
  EXPECT_EQ(broken.sent, (std::vector<std::string>{"Anna", "Bert", "Carla"}));
  ASSERT_EQ(broken.failed.size(), 1u);
  EXPECT_EQ(broken.failed[0].giver, "Dora");
  ASSERT_EQ(broken.not_tried.size(), 1u);
  EXPECT_EQ(broken.not_tried[0].giver, "Emil");
  EXPECT_FALSE(broken.stopped.empty());
  EXPECT_EQ(Recorded(), broken.sent);

  // The record file is still the one of the broken run, and it alone tells this run whom to pass
  // over.
  const MailRunResult again = SendTo({}, Party());
  EXPECT_EQ(again.sent, (std::vector<std::string>{"Dora", "Emil"}));
  EXPECT_EQ(again.sent_before,
            (std::vector<std::string>{"Anna", "Bert", "Carla"}));
  // Givers served by an earlier run count as done: two sent now and three before make all five.
  EXPECT_TRUE(again.AllSent());
  EXPECT_EQ(Recipients(),
            (std::vector<std::string>{"dora@example.org", "emil@example.org"}));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"Anna", "Bert", "Carla",
                                                  "Dora", "Emil"}));
}

TEST_F(MailRunTest, AfterAnUpdateSendsToTheGiversWithANewReceiverOnly) {
  ASSERT_TRUE(SendTo({}, Party()).AllSent());
  std::vector<RunLetter> updated = Party();
  updated[1].letter.receiver = "Finn";
  // Marks Bert's letter as changed since he was last written to; without a mark, a giver in the
  // record is passed over.
  updated[1].renewed = true;
  const MailRunResult result = SendTo({}, updated);
  EXPECT_EQ(result.sent, std::vector<std::string>{"Bert"});
  EXPECT_EQ(Recipients(), std::vector<std::string>{"bert@example.org"});
  // Bert's old entry is gone and his new one stands last, so he is in the record once.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"Anna", "Carla", "Dora",
                                                  "Emil", "Bert"}));
}

TEST_F(MailRunTest, StopsWhereCancelled) {
  int asked = 0;
  MailRunHooks hooks;
  // Answers false to the first two askings and true to the third. With one asking before each
  // letter, Anna and Bert are served and three givers remain.
  hooks.cancelled = [&asked] { return ++asked > 2; };
  const MailRunResult result = SendTo({}, Party(), hooks);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.sent, (std::vector<std::string>{"Anna", "Bert"}));
  EXPECT_EQ(result.not_tried.size(), 3u);
  EXPECT_EQ(Recorded(), result.sent);
  EXPECT_EQ(server_->Messages().size(), 2u);
}

TEST_F(MailRunTest, SendsNothingWithoutARecordToKeep) {
  // The directory of this path does not exist, so the record cannot be written. The run must find
  // that out before the first letter, or a later run would write to the same givers again.
  record_ = dir_ / "missing/sent-frostled-party.txt";
  const MailRunResult result = SendTo({}, Party());
  EXPECT_NE(result.stopped.find(record_), std::string::npos) << result.stopped;
  EXPECT_EQ(result.not_tried.size(), 5u);
  EXPECT_TRUE(server_->Messages().empty());
}

TEST_F(MailRunTest, SendsTheOrganiserAMaskedSample) {
  // Sets the server up by hand, as SendTo() runs whole parties and SendSample() needs only a
  // sender.
  servers_.emplace_back();
  server_.emplace(servers_.back().path(), MailServerOptions{});
  SmtpSettings settings;
  settings.url = server_->Url("smtp+plain");
  SmtpSender sender(settings);
  const Delivery delivery =
      SendSample({"Anna", "anna@example.org", "Bert", "Socks", "20 EUR"}, frame_,
                 sender);
  EXPECT_EQ(delivery.outcome, Outcome::kSent) << delivery.reason;
  // The sample goes to the frame's from_address, not to Anna, though its greeting still names her.
  EXPECT_EQ(Recipients(), std::vector<std::string>{"olga@example.org"});
  const std::string read = CheckedMessages(server_->Messages());
  EXPECT_NE(read.find("Hello Anna,"), std::string::npos) << read;
  EXPECT_EQ(read.find("Bert"), std::string::npos) << read;
  EXPECT_EQ(read.find("Socks"), std::string::npos) << read;
}

}  // namespace
}  // namespace frostle
