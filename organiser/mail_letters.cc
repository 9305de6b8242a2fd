// SPDX-License-Identifier: MIT
#include "organiser/mail_letters.h"

#include <algorithm>
#include <charconv>
#include <optional>


namespace frostle {
namespace {

// "Refused: REASON", or the word alone without one.
std::string Because(const std::string& word, const std::string& reason) {
  return reason.empty() ? word : word + ": " + reason;
}

constexpr struct {
  std::string_view scheme;
  ServerParts::Security security;
} kSchemes[] = {{"smtp://", ServerParts::Security::kStartTls},
                {"smtps://", ServerParts::Security::kTls},
                {"smtp+plain://", ServerParts::Security::kPlainLocal}};

}  // namespace

MailDetails DetailsOf(const Party& party) {
  MailDetails details;
  for (const Person& person : party) {
    // try_emplace leaves an entry that is already there alone, which is what makes the first row
    // of a repeated name count.
    details.people.try_emplace(
        person.name, MailDetail{person.email, person.wishes, person.budget});
  }
  return details;
}

std::vector<RunLetter> LettersOf(const DrawnParty& drawn,
                                 const MailDetails& details) {
  // A name without details gives three empty strings, so its giver still gets a letter, with the
  // address "".
  const auto detail = [&details](std::string_view name) {
    const auto found = details.people.find(name);
    return found == details.people.end() ? MailDetail{} : found->second;
  };
  const bool update = !drawn.updated_from.empty();
  std::vector<RunLetter> letters;
  letters.reserve(drawn.senders.size());
  // The place of the giver in the draw: receivers runs parallel to senders, and changed holds such
  // places.
  int32_t at = 0;
  for (const NameRef sender : drawn.senders) {
    const std::string giver(drawn.senders.Name(sender));
    const std::string receiver(drawn.senders.Name(drawn.receivers[at]));
    // The search needs changed in ascending order. With givers Anna, Bert and Cora and changed
    // {1}, only Bert's letter is renewed.
    const bool renewed = update && std::binary_search(drawn.changed.begin(),
                                                      drawn.changed.end(), at);
    letters.push_back(
        {{giver, detail(giver).address, receiver, detail(receiver).wishes,
          detail(giver).budget},
         renewed});
    ++at;
  }
  return letters;
}

LetterFrame FrameOf(const MailSettings& mail, const std::string& note,
                    const std::optional<Paper>& paper) {
  // Without attach_slip the paper is dropped, whatever the caller passed, and no slip is attached.
  return {mail.from_name, mail.from, note,
          mail.attach_slip ? paper : std::nullopt};
}

// Gathers an outcome by giver first, then walks the letters, so that the rows follow the letters
// and not the lists of result. A giver in several lists keeps the outcome written last.
std::vector<MailResultRow> ResultRows(const std::vector<RunLetter>& letters,
                                      const MailRunResult& result) {
  std::map<std::string, std::string, std::less<>> outcomes;
  for (const std::string& giver : result.sent) outcomes[giver] = "Sent";
  for (const std::string& giver : result.sent_before) {
    outcomes[giver] = "Sent before";
  }
  for (const std::string& giver : result.no_address) {
    outcomes[giver] = "No address";
  }
  for (const Unsent& unsent : result.failed) {
    // The letter that found the way out broken was not refused.
    const bool broke =
        !result.stopped.empty() && unsent.reason == result.stopped;
    // With stopped "Connection died", a failure for that same reason reads "Not sent: Connection
    // died"; one for "550 No such mailbox" stays "Refused: 550 No such mailbox".
    outcomes[unsent.giver] =
        Because(broke ? "Not sent" : "Refused", unsent.reason);
  }
  for (const Unsent& unsent : result.not_tried) {
    outcomes[unsent.giver] = Because("Not sent", unsent.reason);
  }
  std::vector<MailResultRow> rows;
  for (const RunLetter& run : letters) {
    const auto found = outcomes.find(run.letter.giver);
    // A giver that result does not mention gets no row.
    if (found == outcomes.end()) continue;
    rows.push_back({run.letter.giver, run.letter.address, found->second});
    // Erased so that a second letter of the same giver adds no second row.
    outcomes.erase(found);
  }
  return rows;
}

std::string RunSummary(const MailRunResult& result) {
  std::string text =
      std::to_string(result.sent.size()) + " sent now, " +
      std::to_string(result.sent_before.size()) + " sent before, " +
      std::to_string(result.failed.size() + result.not_tried.size() +
                     result.no_address.size()) +
      " without their slip.";
  // Checked before stopped, since a cancelled run may carry a reason there as well and should not
  // read "Stopped: Cancelled".
  if (result.cancelled) {
    text = "Cancelled. " + text;
  } else if (!result.stopped.empty()) {
    text = "Stopped: " + result.stopped + ". " + text;
  }
  if (!result.AllSent()) {
    text += " Send again to write only to those who have no slip yet.";
  }
  return text;
}

int DefaultPort(ServerParts::Security security) {
  switch (security) {
    case ServerParts::Security::kStartTls:
      return 587;
    case ServerParts::Security::kTls:
      return 465;
    case ServerParts::Security::kPlainLocal:
      return 25;
  }
  // Reached only by a value outside the enumerators.
  return 587;
}

ServerParts SplitServer(std::string_view server) {
  ServerParts parts;
  for (const auto& [scheme, security] : kSchemes) {
    if (!server.starts_with(scheme)) continue;
    parts.security = security;
    parts.port = DefaultPort(security);
    std::string_view rest = server.substr(scheme.size());
    // Drops a path; without a slash, find gives npos and substr keeps everything.
    rest = rest.substr(0, rest.find('/'));
    const size_t colon = rest.rfind(':');
    // A colon with a "]" after it belongs to an IPv6 address. In "[::1]" the last colon is inside
    // the brackets, so there is no port; in "[::1]:2525" it comes after them and 2525 is read.
    if (colon != std::string_view::npos && rest.find(']', colon) == rest.npos) {
      int port = 0;
      const auto [end, error] = std::from_chars(
          rest.data() + colon + 1, rest.data() + rest.size(), port);
      // Only text that is a number to its end counts. For "host:" or "host:25x" the scheme's port
      // stays, and the text from the colon on is still cut from the host.
      if (error == std::errc() && end == rest.data() + rest.size()) {
        parts.port = port;
      }
      rest = rest.substr(0, colon);
    }
    parts.host = std::string(rest);
    return parts;
  }
  // Without a known scheme the whole text becomes the host, with the default port and security.
  parts.host = std::string(server);
  return parts;
}

std::string JoinServer(const ServerParts& parts) {
  for (const auto& [scheme, security] : kSchemes) {
    if (security == parts.security) {
      return std::string(scheme) + parts.host + ":" +
             std::to_string(parts.port);
    }
  }
  return parts.host;
}

}  // namespace frostle
