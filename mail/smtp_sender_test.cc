// SPDX-License-Identifier: MIT
#include "mail/smtp_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "testing/mail_server.h"
#include "testing/test_util.h"

namespace frostle {
namespace {

using Outcome = Delivery::Outcome;

// The last line begins with a dot, which SMTP doubles on the way and the server takes off again;
// comparing the stored bytes with this text shows that both were done.
constexpr std::string_view kMessage =
    "From: olga@example.org\r\nTo: anna@example.org\r\n"
    "Subject: Your Secret Santa slip\r\n\r\nHello Anna\r\n.leading dot\r\n";

// Settings for url, checking the server against authority.
SmtpSettings Settings(const std::string& url,
                      const std::string& authority = "") {
  SmtpSettings settings;
  settings.url = url;
  settings.ca_file = authority;
  return settings;
}

// Options for a server in tls mode.
MailServerOptions InMode(const std::string& tls) {
  MailServerOptions options;
  options.tls = tls;
  return options;
}

TEST(WhyNotAServerTest, TakesSmtpUrlsAndPlainTextToThisMachineOnly) {
  // The refused ones are, in order: plain text to another machine, a scheme that is not mail, no
  // scheme at all, and a user name in the URL.
  const std::pair<std::string, bool> cases[] = {
      {"smtp://mail.example.org", true},
      {"smtp://mail.example.org:2525", true},
      {"smtps://mail.example.org", true},
      {"smtp+plain://127.0.0.1:2525", true},
      {"smtp+plain://localhost", true},
      {"smtp+plain://mail.example.org", false},
      {"http://mail.example.org", false},
      {"mail.example.org", false},
      {"smtp://anna@mail.example.org", false},
  };
  for (const auto& [url, taken] : cases) {
    EXPECT_EQ(WhyNotAServer(url).empty(), taken) << url;
  }
}

// Runs SmtpSender against a mail server of the tests' own. The certificates are made once and
// shared by the whole suite, while each test has its own folder and starts its own server, so no
// message carries over from one test to the next.
class SmtpSenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificates_dir_ = new TempDir;
    certificates_ = new TestCertificates(
        TestCertificates::MakeIn(certificates_dir_->path()));
  }
  static void TearDownTestSuite() {
    // Deleted before the folder that the certificates were made in.
    delete certificates_;
    delete certificates_dir_;
  }

  void StartServer(const MailServerOptions& options) {
    server_.emplace(dir_.path(), options, certificates_);
  }

  // Sends kMessage to to with settings, on the server's url of scheme.
  Delivery SendOne(const std::string& scheme, SmtpSettings settings = {},
                   const std::string& to = "anna@example.org") {
    // The url in settings is always replaced, so callers may leave it empty. The right authority
    // is filled in only when none is given, which lets a test name a wrong one.
    settings.url = server_->Url(scheme);
    if (settings.ca_file.empty()) settings.ca_file = certificates_->authority;
    // A new sender each time, and so a new connection; tests of a kept one make their own.
    SmtpSender sender(settings);
    return sender.Send("olga@example.org", to, kMessage);
  }

  static TempDir* certificates_dir_;
  static TestCertificates* certificates_;
  TempDir dir_;
  // Declared after dir_ and so destroyed before it: the server ends while its folder still exists.
  std::optional<TestMailServer> server_;
};

TempDir* SmtpSenderTest::certificates_dir_ = nullptr;
TestCertificates* SmtpSenderTest::certificates_ = nullptr;

TEST_F(SmtpSenderTest, HandsTheMessageOverByteForByteInEachMode) {
  // Pairs each mode of the server with the scheme that suits it: no TLS, TLS after STARTTLS, and
  // TLS from the start.
  const std::pair<std::string, std::string> modes[] = {
      {"none", "smtp+plain"}, {"starttls", "smtp"}, {"implicit", "smtps"}};
  for (const auto& [tls, scheme] : modes) {
    // A folder for each mode, so that the count of one message below is of this server alone.
    TempDir dir;
    TestMailServer server(dir.path(), InMode(tls), certificates_);
    SmtpSender sender(Settings(server.Url(scheme), certificates_->authority));
    const Delivery delivery =
        sender.Send("olga@example.org", "anna@example.org", kMessage);
    EXPECT_EQ(delivery.outcome, Outcome::kSent) << tls << delivery.reason;
    ASSERT_EQ(server.Messages().size(), 1u) << tls;
    EXPECT_EQ(ReadFileBytes(server.Messages()[0]), kMessage) << tls;
    // The envelope is what the MAIL and RCPT commands said, which need not match the From and To
    // lines of the message.
    EXPECT_EQ(server.Envelopes()[0], "olga@example.org\nanna@example.org\n");
  }
}

TEST_F(SmtpSenderTest, RefusesAServerWhoseCertificateTheAuthorityDidNotSign) {
  StartServer(InMode("starttls"));
  // The server's certificate is signed by one authority and the sender is told to trust another,
  // so the handshake fails before any mail command.
  const Delivery delivery =
      SendOne("smtp", Settings("", certificates_->other_authority));
  EXPECT_EQ(delivery.outcome, Outcome::kBroken);
  EXPECT_NE(delivery.reason.find("certificate"), std::string::npos)
      << delivery.reason;
  EXPECT_TRUE(server_->Messages().empty());
}

TEST_F(SmtpSenderTest, NeverFallsBackToPlainTextWithoutStarttls) {
  StartServer(InMode("none"));
  const Delivery delivery = SendOne("smtp");
  EXPECT_EQ(delivery.outcome, Outcome::kBroken);
  EXPECT_NE(delivery.reason.find("STARTTLS"), std::string::npos)
      << delivery.reason;
  EXPECT_TRUE(server_->Messages().empty());
}

TEST_F(SmtpSenderTest, LogsInWithUserAndPassword) {
  MailServerOptions options = InMode("starttls");
  options.auth = "olga:s3cret";
  StartServer(options);
  SmtpSettings settings;
  settings.user = "olga";
  settings.password = "wrong";
  const Delivery denied = SendOne("smtp", settings);
  // Broken rather than refused: the same login would fail for every further letter.
  EXPECT_EQ(denied.outcome, Outcome::kBroken);
  // "wrong" is the password itself, which must not turn up in a reason that may be shown.
  EXPECT_EQ(denied.reason.find("wrong"), std::string::npos);
  EXPECT_TRUE(server_->Messages().empty());
  settings.password = "s3cret";
  const Delivery delivery = SendOne("smtp", settings);
  EXPECT_EQ(delivery.outcome, Outcome::kSent) << delivery.reason;
  // One message in all, so the denied attempt left none.
  EXPECT_EQ(server_->Messages().size(), 1u);
}

TEST_F(SmtpSenderTest, ARefusedRecipientFailsThatMessageOnly) {
  MailServerOptions options;
  options.refuse = {"gone@example.org"};
  StartServer(options);
  SmtpSender sender(Settings(server_->Url("smtp+plain")));
  const Delivery refused =
      sender.Send("olga@example.org", "gone@example.org", kMessage);
  EXPECT_EQ(refused.outcome, Outcome::kRefused);
  EXPECT_EQ(refused.reason,
            "the server answered \"550 5.1.1 No such mailbox here\"");
  // The same sender goes on after the refusal, which shows that neither the handle nor the earlier
  // answer spoils the next letter.
  EXPECT_EQ(
      sender.Send("olga@example.org", "anna@example.org", kMessage).outcome,
      Outcome::kSent);
  EXPECT_EQ(server_->Messages().size(), 1u);
}

TEST_F(SmtpSenderTest, AServerThatStopsAnsweringFailsWithinTheTimeout) {
  MailServerOptions options;
  options.stall_after = 0;
  StartServer(options);
  SmtpSettings settings;
  // Well below the default of 30 seconds, with which the limit of 10 at the end could not be met.
  settings.timeout_seconds = 1;
  const auto start = std::chrono::steady_clock::now();
  const Delivery delivery = SendOne("smtp+plain", settings);
  EXPECT_EQ(delivery.outcome, Outcome::kBroken);
  // Without its first letter the word is found as "Timeout" and as "timeout".
  EXPECT_NE(delivery.reason.find("imeout"), std::string::npos)
      << delivery.reason;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace frostle
