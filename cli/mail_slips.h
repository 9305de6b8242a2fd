// SPDX-License-Identifier: MIT
#ifndef FROSTLE_CLI_MAIL_SLIPS_H_
#define FROSTLE_CLI_MAIL_SLIPS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/read_party.h"
#include "cli/run_messages.h"
#include "mail/mail_run.h"
#include "mail/mail_sender.h"

namespace frostle {

// E-mails the slips of a run of frostle-draw (--mail), or the organiser a
// sample (--mail-test). Its messages name givers, never receivers.
class SlipMailer {
 public:
  // For options, saying what happens on messages.
  SlipMailer(const CliOptions& options, RunMessages& messages);
  SlipMailer(const SlipMailer&) = delete;
  SlipMailer& operator=(const SlipMailer&) = delete;
  ~SlipMailer();

  // Checks the server and the sender's address, and asks for the password
  // on the terminal when ~/.netrc has none: kGoOn or the status of why not.
  int Prepare();

  // Once the results at results_path are saved: writes to each giver of
  // party, at the address its details give (none without them), about
  // their receiver and that person's wishes, not written to yet, as the record
  // beside the results says, and again to those at changed (ascending), who
  // have a new receiver, and tells how it went: kDrawn, or kNotAllMailed.
  int MailTheSlips(const RunParty& party, const std::string& results_path,
                   const std::vector<int32_t>* changed);

  // Sends the organiser the letter of party's first giver with the
  // receiver hidden: kDrawn, or kNotAllMailed.
  int MailASample(const RunParty& party);

 private:
  LetterFrame Frame() const;
  std::vector<RunLetter> Letters(const RunParty& party,
                                 const std::vector<int32_t>* changed) const;
  int Told(const MailRunResult& result, const std::string& results_path);
  void SayUnsent(const std::vector<Unsent>& unsent, const std::string& what);

  const CliOptions& options_;
  RunMessages& messages_;
  std::unique_ptr<MailSender> sender_;
};

}  // namespace frostle

#endif  // FROSTLE_CLI_MAIL_SLIPS_H_
