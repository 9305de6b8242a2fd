// SPDX-License-Identifier: MIT
#ifndef FROSTLE_MAIL_MESSAGE_H_
#define FROSTLE_MAIL_MESSAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "slips/paper.h"

namespace frostle {

// The subject of every letter: it tells nothing of who gives to whom.
inline constexpr std::string_view kLetterSubject = "Your Secret Santa slip";

// One giver's letter: whom it goes to and what it tells them. Names and
// wishes are byte strings; what is not UTF-8 shows as U+FFFD.
struct Letter {
  std::string giver;     // the giver's name
  std::string address;   // the giver's e-mail address, as user@example.org
  std::string receiver;  // whom the giver gives to
  std::string wishes;    // the receiver's wishes, or "" for none
};

// What every letter of a party shares.
struct LetterFrame {
  std::string from_name;     // the organiser's name, or "" for none
  std::string from_address;  // the organiser's e-mail address
  std::string note;          // the budget, the date, the place, or ""
  // The paper of the giver's printed slip, attached as a one-page PDF; none
  // attaches nothing.
  std::optional<Paper> slip_paper;
};

// A message ready to go: its Message-ID (with its angle brackets) and its
// bytes, lines ended with CR LF.
struct ComposedMessage {
  std::string id;
  std::string bytes;
};

// Why address cannot be written to or from (it is not one ASCII
// user@domain without spaces or special characters), or "".
std::string WhyNotAnAddress(std::string_view address);

// The message of letter from frame: From, To, Subject (kLetterSubject),
// Date (now, by the Env's clock) and a new Message-ID; display names as
// RFC 2047 encoded words; the text as text/plain in UTF-8, base64; with
// frame.slip_paper, the giver's printed slip as a PDF of one page. Both
// addresses must be ones WhyNotAnAddress() takes.
ComposedMessage ComposeLetter(const Letter& letter, const LetterFrame& frame);

// What letter from frame says, as its text part: UTF-8, lines ended with
// CR LF.
std::string LetterText(const Letter& letter, const LetterFrame& frame);

// letter with its receiver and wishes hidden, as the organiser may see it
// and send it to themselves to try.
Letter Masked(const Letter& letter);

// text as an RFC 2047 phrase: itself when plain printable ASCII that needs
// no quoting, else UTF-8 encoded words (=?UTF-8?B?...?=) of at most 75
// characters each, separated by folding white space. Bytes that are not
// UTF-8 and control characters become U+FFFD.
std::string EncodedPhrase(std::string_view text);

// text with each byte that is not part of a UTF-8 character, and each
// control character but the line feed, as U+FFFD.
std::string ShownAsUtf8(std::string_view text);

}  // namespace frostle

#endif  // FROSTLE_MAIL_MESSAGE_H_
