// SPDX-License-Identifier: MIT
#ifndef FROSTLE_ORGANISER_MAIL_LETTERS_H_
#define FROSTLE_ORGANISER_MAIL_LETTERS_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mail/mail_run.h"
#include "mail/message.h"
#include "organiser/party_draw.h"
#include "rules/party_settings.h"

namespace frostle {

// A person's address and wishes, byte strings; "" for none.
struct MailDetail {
  std::string address;
  std::string wishes;
};

// The people's details by name, or why they could not be read.
struct MailDetails {
  std::map<std::string, MailDetail, std::less<>> people;
  std::string error;  // naming the file and the cause; "" when read
};

// Reads the people file beside the names file at names_path
// (PeoplePathFor), a tab-separated party table: nobody's details when there
// is no such file. The first row of a name counts.
MailDetails ReadMailDetails(const std::string& names_path);

// A letter for each giver of drawn, in order, with the giver's address and
// the receiver's wishes from details; of an update, the givers whose
// receiver changed are renewed.
std::vector<RunLetter> LettersOf(const DrawnParty& drawn,
                                 const MailDetails& details);

// How a party's letters are framed by its settings: the organiser, the
// note, and the slip attached on paper when asked for.
LetterFrame FrameOf(const MailSettings& mail, const std::string& note,
                    const std::optional<Paper>& paper);

// How a letter reads, for the organiser to look at: its From, To and
// Subject, then its text, and a word on the slip attached; UTF-8.
std::string LetterPreview(const Letter& letter, const LetterFrame& frame);

// One row of a run's results: a giver, their address and how it went.
struct MailResultRow {
  std::string giver;
  std::string address;
  std::string outcome;  // "Sent", "Refused: REASON", "No address"...
  bool operator==(const MailResultRow&) const = default;
};

// The rows of result for letters, in the order of letters: each giver
// once, never whom they give to.
std::vector<MailResultRow> ResultRows(const std::vector<RunLetter>& letters,
                                      const MailRunResult& result);

// What a run came to, in a line: how many were sent, now and before, and
// how many have no slip; why it stopped before the end.
std::string RunSummary(const MailRunResult& result);

// The parts of a server's address as the organiser picks them.
struct ServerParts {
  enum class Security { kStartTls, kTls, kPlainLocal };
  std::string host;
  int port = 587;
  Security security = Security::kStartTls;
};

// The parts of server (smtp://, smtps:// or smtp+plain://HOST[:PORT]); a
// port left out is its scheme's. "" gives the defaults.
ServerParts SplitServer(std::string_view server);

// The server's address of parts, with its port.
std::string JoinServer(const ServerParts& parts);

// The port that security uses unless told otherwise.
int DefaultPort(ServerParts::Security security);

}  // namespace frostle

#endif  // FROSTLE_ORGANISER_MAIL_LETTERS_H_
