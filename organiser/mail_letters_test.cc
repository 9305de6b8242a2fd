// SPDX-License-Identifier: MIT
#include "organiser/mail_letters.h"

#include <gtest/gtest.h>


namespace frostle {
namespace {

// A draw of givers, each giving to the one at the same place of receivers.
DrawnParty Drawn(const std::vector<std::string>& givers,
                 const std::vector<int>& receivers) {
  DrawnParty drawn;
  // Every giver is appended before any receiver, since a receiver may be a later giver: with {1,
  // 2, 0} the first gives to the second, the second to the third and the third to the first.
  std::vector<NameRef> refs;
  for (const std::string& giver : givers) {
    refs.push_back(drawn.senders.Append(giver));
  }
  // Receivers are refs into senders, because LettersOf looks up their names there.
  for (const int receiver : receivers) drawn.receivers.Append(refs[receiver]);
  return drawn;
}

// Anna's second row has another address and blank wishes and budget, so the test fails if a later
// row replaces the first or blanks any part of it.
TEST(MailLettersTest, TakesEachNamesDetailsFromItsFirstRow) {
  const Party party = {{"Anna", "", "anna@example.org", "socks", "20 EUR"},
                       {"Bert", "", "", "books, tea", ""},
                       {"Anna", "", "other@example.org", "", ""}};
  const MailDetails details = DetailsOf(party);
  ASSERT_EQ(details.people.size(), 2u);
  EXPECT_EQ(details.people.at("Anna").address, "anna@example.org");
  EXPECT_EQ(details.people.at("Anna").wishes, "socks");
  EXPECT_EQ(details.people.at("Anna").budget, "20 EUR");
  EXPECT_EQ(details.people.at("Bert").address, "");
  EXPECT_EQ(details.people.at("Bert").wishes, "books, tea");
}

// Anna gives to Bert, Bert to Cora and Cora to Anna. Cora has no details at all, which covers the
// lookup that finds nothing.
TEST(MailLettersTest, WritesEachGiverWithTheirReceiversWishes) {
  const DrawnParty drawn = Drawn({"Anna", "Bert", "Cora"}, {1, 2, 0});
  MailDetails details;
  details.people["Anna"] = {"anna@example.org", "socks", "20 EUR"};
  // Bert has wishes but no address or budget, so in Anna's letter "books" can only come from the
  // receiver and "20 EUR" only from the giver.
  details.people["Bert"] = {"", "books", ""};
  const std::vector<RunLetter> letters = LettersOf(drawn, details);
  // Asserted, as the lines below index the letters.
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_EQ(letters[0].letter.giver, "Anna");
  EXPECT_EQ(letters[0].letter.address, "anna@example.org");
  EXPECT_EQ(letters[0].letter.receiver, "Bert");
  EXPECT_EQ(letters[0].letter.wishes, "books");
  EXPECT_EQ(letters[0].letter.budget, "20 EUR");
  EXPECT_EQ(letters[2].letter.receiver, "Anna");
  EXPECT_EQ(letters[2].letter.wishes, "socks");
  EXPECT_EQ(letters[2].letter.address, "");
  // updated_from is empty in this draw, so no letter counts as renewed.
  for (const RunLetter& letter : letters) EXPECT_FALSE(letter.renewed);
  // Of an update, only the givers whose receiver changed are renewed.
  DrawnParty updated = Drawn({"Anna", "Bert", "Cora"}, {1, 2, 0});
  // Any text here makes the draw an update; LettersOf only checks that it is not empty.
  updated.updated_from = "frostled-party.txt";
  // The place of Bert among the givers, not of his receiver.
  updated.changed = {1};
  const std::vector<RunLetter> renewed = LettersOf(updated, details);
  EXPECT_FALSE(renewed[0].renewed);
  EXPECT_TRUE(renewed[1].renewed);
  EXPECT_FALSE(renewed[2].renewed);
}

// The letter names a receiver and wishes, yet the preview must show neither: the organiser can
// look at it without learning a pair.
TEST(MailLettersTest, PreviewsALetterAsItReads) {
  MailSettings mail;
  mail.from = "olga@example.org";
  mail.from_name = "Olga";
  const Letter letter = {"Anna", "anna@example.org", "Bert", "books", ""};
  const std::string preview =
      Preview(letter, FrameOf(mail, "Up to 20 EUR", PaperNamed("a4")));
  EXPECT_TRUE(
      preview.starts_with("From: Olga <olga@example.org>\n"
                          "To: Anna <anna@example.org>\n"
                          "Subject: Your Secret Santa slip\n\n"
                          "Hello Anna,\n"))
      << preview;
  // The note comes from the frame, not from the letter, whose own budget is empty.
  EXPECT_NE(preview.find("Up to 20 EUR"), std::string::npos) << preview;
  EXPECT_EQ(preview.find("Bert"), std::string::npos) << preview;
  EXPECT_EQ(preview.find("books"), std::string::npos) << preview;
  // Mail ends its lines with CR LF; the preview is to have bare newlines.
  EXPECT_EQ(preview.find('\r'), std::string::npos);
  // Paper was passed, but attach_slip is not set yet, so FrameOf left it out.
  EXPECT_EQ(preview.find("slip.pdf"), std::string::npos);
  mail.attach_slip = true;
  EXPECT_NE(Preview(letter, FrameOf(mail, "", PaperNamed("a4")))
                .find("Attached: slip.pdf"),
            std::string::npos);
}

// Puts one giver in each of the five lists of a result, so that every outcome shows once and the
// rows must take their order from the letters.
TEST(MailLettersTest, TellsHowItWentForEachGiverInOrder) {
  const DrawnParty drawn =
      Drawn({"Anna", "Bert", "Cora", "Dora", "Erik"}, {1, 2, 3, 4, 0});
  MailDetails details;
  // Erik is left out, so that his address is "" as his outcome says.
  for (const char* name : {"Anna", "Bert", "Cora", "Dora"}) {
    details.people[name] = {std::string(name) + "@example.org", "", ""};
  }
  const std::vector<RunLetter> letters = LettersOf(drawn, details);
  MailRunResult result;
  result.sent = {"Cora"};
  result.sent_before = {"Anna"};
  // stopped is empty in this result, so a failure counts as a refusal by the server.
  result.failed = {{"Bert", "Bert@example.org", "550 No such mailbox"}};
  // An empty reason must give the bare "Not sent", without a colon after it.
  result.not_tried = {{"Dora", "Dora@example.org", ""}};
  result.no_address = {"Erik"};
  const std::vector<MailResultRow> expected = {
      {"Anna", "Anna@example.org", "Sent before"},
      {"Bert", "Bert@example.org", "Refused: 550 No such mailbox"},
      {"Cora", "Cora@example.org", "Sent"},
      {"Dora", "Dora@example.org", "Not sent"},
      {"Erik", "", "No address"}};
  EXPECT_EQ(ResultRows(letters, result), expected);
  // The letter that met a broken connection was not refused.
  MailRunResult broken;
  broken.sent = {"Anna"};
  // Bert's reason equals stopped below, which turns his outcome from "Refused" into "Not sent",
  // the same as for Cora, who was never tried.
  broken.failed = {{"Bert", "Bert@example.org", "Connection died"}};
  broken.not_tried = {{"Cora", "Cora@example.org", "Connection died"}};
  broken.stopped = "Connection died";
  const std::vector<MailResultRow> rows = ResultRows(letters, broken);
  // Five letters but three rows: Dora and Erik are in no list of this result.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].outcome, "Not sent: Connection died");
  EXPECT_EQ(rows[2].outcome, "Not sent: Connection died");
}

// Each server is split, its parts are checked, and the parts are joined again. What is joined
// differs from what was split wherever the port was left out, as JoinServer always writes one. The
// bracketed hosts check that a colon inside an IPv6 address is not taken for the start of a port.
TEST(MailLettersTest, SplitsAndJoinsTheServersAddress) {
  using Security = ServerParts::Security;
  const struct {
    std::string server;
    std::string host;
    int port;
    Security security;
    std::string joined;
  } cases[] = {
      {"", "", 587, Security::kStartTls, "smtp://:587"},
      {"smtp://mail.example.org", "mail.example.org", 587, Security::kStartTls,
       "smtp://mail.example.org:587"},
      {"smtps://mail.example.org:2465", "mail.example.org", 2465,
       Security::kTls, "smtps://mail.example.org:2465"},
      {"smtps://mail.example.org", "mail.example.org", 465, Security::kTls,
       "smtps://mail.example.org:465"},
      {"smtp+plain://localhost", "localhost", 25, Security::kPlainLocal,
       "smtp+plain://localhost:25"},
      {"smtp+plain://[::1]:2525", "[::1]", 2525, Security::kPlainLocal,
       "smtp+plain://[::1]:2525"},
      {"smtp+plain://[::1]", "[::1]", 25, Security::kPlainLocal,
       "smtp+plain://[::1]:25"},
  };
  for (const auto& c : cases) {
    const ServerParts parts = SplitServer(c.server);
    // c.server is printed on failure to tell which case it was.
    EXPECT_EQ(parts.host, c.host) << c.server;
    EXPECT_EQ(parts.port, c.port) << c.server;
    EXPECT_EQ(parts.security, c.security) << c.server;
    EXPECT_EQ(JoinServer(parts), c.joined) << c.server;
  }
}

// Covers the three openings of the line: none, "Cancelled." and "Stopped:".
TEST(MailLettersTest, SumsARunUpInALine) {
  // Nobody is left without a slip here, so the line ends without the hint to send again.
  MailRunResult all;
  all.sent = {"Anna", "Bert"};
  all.sent_before = {"Cora"};
  MailRunResult cancelled;
  cancelled.sent = {"Anna"};
  cancelled.not_tried = {{"Bert", "b@x.org", "Cancelled"}};
  // Set together with cancelled, to check that the line opens with "Cancelled." alone and does not
  // give the reason too.
  cancelled.stopped = "Cancelled";
  cancelled.cancelled = true;
  MailRunResult broken;
  // A failed letter counts among those without their slip, just as Bert's untried one does in the
  // cancelled run.
  broken.failed = {{"Anna", "a@x.org", "the connection broke"}};
  broken.stopped = "the connection broke";
  const std::string again =
      " Send again to write only to those who have no slip yet.";
  const struct {
    // A reference is enough, as the results above outlive the table.
    const MailRunResult& result;
    std::string line;
  } cases[] = {
      {all, "2 sent now, 1 sent before, 0 without their slip."},
      {cancelled,
       "Cancelled. 1 sent now, 0 sent before, 1 without their slip." + again},
      {broken,
       "Stopped: the connection broke. 0 sent now, 0 sent before, 1 without "
       "their slip." +
           again},
  };
  for (const auto& c : cases) EXPECT_EQ(RunSummary(c.result), c.line);
}

}  // namespace
}  // namespace frostle
