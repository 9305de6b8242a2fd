// SPDX-License-Identifier: MIT
#ifndef FROSTLE_MAIL_MAIL_RUN_H_
#define FROSTLE_MAIL_MAIL_RUN_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "mail/mail_sender.h"
#include "mail/message.h"
#include "mail/sent_record.h"

namespace frostle {

// One giver to write to in a run, in the order of the results file.
struct RunLetter {
  Letter letter;  // an empty address: the giver has none
  // The giver's receiver is new since what the record holds was sent: a
  // letter recorded for them goes again.
  bool renewed = false;
};

// What a run tells as it goes and asks whether to go on. Called on the
// run's thread; none may throw.
struct MailRunHooks {
  // After each giver: done of total, the giver's name and how it went
  // (never whom they give to).
  std::function<void(int64_t done, int64_t total, const std::string& giver,
                     const Delivery& delivery)>
      progress;
  // Asked before each letter: true stops the run there.
  std::function<bool()> cancelled;
};

// A giver, by name and address, and why no letter went to them.
struct Unsent {
  std::string giver;
  std::string address;
  std::string reason;
};

// What a run came to. Names givers only, never receivers.
struct MailRunResult {
  std::vector<std::string> sent;         // handed over in this run
  std::vector<std::string> sent_before;  // in the record already, skipped
  std::vector<std::string> no_address;   // the givers without an address
  std::vector<Unsent> failed;            // refused, or to try again later
  std::vector<Unsent> not_tried;         // after the run stopped
  // Why the run stopped before the end (a broken connection, a record that
  // could not be written, cancelled), or "".
  std::string stopped;
  bool cancelled = false;

  // True when every giver has their letter, sent now or before.
  bool AllSent() const {
    return no_address.empty() && failed.empty() && not_tried.empty() &&
           stopped.empty();
  }
};

// Writes to each giver of letters whom the record at record_path does not
// hold (with renewed, whatever it holds), through sender, composing from
// frame, and keeps the record true: written after every letter, but for
// those handed over within a tenth of a second of the last write, which
// are written together; at the end, and when the run stops early,
// cancelled or not, it holds exactly those handed over, so that the next
// run writes to the others only (one killed outright may write again to
// those of its last tenth of a second). A refused letter is that
// giver's failure and the run goes on; a broken way out stops it, as does
// a record that cannot be written. Throws IoError when reading the record
// fails.
MailRunResult SendLetters(std::span<const RunLetter> letters,
                          const LetterFrame& frame, MailSender& sender,
                          const std::string& record_path,
                          const MailRunHooks& hooks = {});

// Sends the organiser, at frame's address, letter masked (Masked()) as a
// sample of what the givers get: kSent, or why not.
Delivery SendSample(const Letter& letter, const LetterFrame& frame,
                    MailSender& sender);

}  // namespace frostle

#endif  // FROSTLE_MAIL_MAIL_RUN_H_
