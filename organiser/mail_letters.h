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
#include "organiser/party.h"
#include "organiser/party_draw.h"
#include "rules/party_settings.h"

namespace frostle {

// A person's address, wishes and budget, byte strings; "" for none.
struct MailDetail {
  std::string address;
  std::string wishes;
  std::string budget;
};

// The people's details by name.
struct MailDetails {
  std::map<std::string, MailDetail, std::less<>> people;
};

// The details of the people of party, as the window holds them: the first
// row of a name counts.
MailDetails DetailsOf(const Party& party);

// A letter for each giver of drawn, in order, with the giver's address and
// budget and the receiver's wishes from details; of an update, the givers whose
// receiver changed are renewed.
std::vector<RunLetter> LettersOf(const DrawnParty& drawn,
                                 const MailDetails& details);

// How a party's letters are framed by its settings: the organiser, the
// note, and the slip attached on paper when asked for.
LetterFrame FrameOf(const MailSettings& mail, const std::string& note,
                    const std::optional<Paper>& paper);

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
