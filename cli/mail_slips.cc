// SPDX-License-Identifier: MIT
#include "cli/mail_slips.h"

#include <string.h>

#include <algorithm>

#include "cli/password_prompt.h"
#include "mail/message.h"
#include "mail/sendmail_sender.h"
#include "mail/sent_record.h"
#include "mail/smtp_sender.h"
#include "names/quote.h"
#include "slips/paper.h"

namespace frostle {
namespace {

// How many of a kind of giver a message names, before "and N more".
constexpr size_t kNamed = 10;

// The givers named, quoted and separated by commas: the first ten, then
// how many more.
std::string Named(const std::vector<std::string>& givers) {
  std::string named;
  for (size_t k = 0; k < givers.size() && k < kNamed; ++k) {
    named += (k == 0 ? "" : ", ") + Quoted(givers[k]);
  }
  // Twelve givers give ten names and " and 2 more"; exactly ten add nothing.
  if (givers.size() > kNamed) {
    named += " and " + std::to_string(givers.size() - kNamed) + " more";
  }
  return named;
}

// The settings of the SMTP server that options name, with the password
// asked for on the terminal when needed.
SmtpSettings ServerSettings(const CliOptions& options) {
  SmtpSettings settings;
  settings.url = options.smtp_url;
  settings.user = options.smtp_user;
  settings.netrc = true;
  const std::string host = ServerHost(options.smtp_url);
  // The terminal is used only when there is a user to log in as and the netrc file does not know
  // the host. A prompt that yields nothing leaves the password empty, and the run goes on.
  if (!settings.user.empty() && !NetrcKnows(host)) {
    settings.password = AskPassword(settings.user, host).value_or("");
  }
  return settings;
}

}  // namespace

// Both arguments are kept as references, so they must outlive the mailer.
SlipMailer::SlipMailer(const CliOptions& options, RunMessages& messages)
    : options_(options), messages_(messages) {}

SlipMailer::~SlipMailer() = default;

// Has to return kGoOn before MailTheSlips or MailASample is called: it alone sets sender_, which
// both dereference.
int SlipMailer::Prepare() {
  if (std::string why = WhyNotMail(options_); !why.empty()) {
    return messages_.Fail(kUsage, why);
  }
  if (std::string why = WhyNotAnAddress(options_.from); !why.empty()) {
    return messages_.Fail(
        kUsage, "invalid address " + Quoted(options_.from) + ": " + why);
  }
  // Sendmail needs no server, so this returns before the URL is checked or a password asked for.
  // An empty value means the option came without a path, and kSendmailPath is taken.
  if (options_.sendmail) {
    sender_ = std::make_unique<SendmailSender>(
        options_.sendmail->empty() ? kSendmailPath : *options_.sendmail);
    return kGoOn;
  }
  // Checked before ServerSettings, so that nobody is asked for a password for a URL that is then
  // refused.
  if (std::string why = WhyNotAServer(options_.smtp_url); !why.empty()) {
    return messages_.Fail(
        kUsage, "invalid server " + Quoted(options_.smtp_url) + ": " + why);
  }
  SmtpSettings settings = ServerSettings(options_);
  sender_ = std::make_unique<SmtpSender>(settings);
  // Wipes this copy of the password once the sender is built, which needs it. A plain memset could
  // be dropped by the compiler, as the buffer is not read again.
  explicit_bzero(settings.password.data(), settings.password.size());
  return kGoOn;
}

LetterFrame SlipMailer::Frame() const {
  LetterFrame frame{options_.from_name, options_.from, options_.note,
                    std::nullopt};
  if (options_.attach_slip) {
    // Dereferencing the result of PaperNamed relies on options_.paper holding a known paper name
    // by now.
    frame.slip_paper =
        options_.paper ? *PaperNamed(*options_.paper) : SystemPaper();
  }
  return frame;
}

std::vector<RunLetter> SlipMailer::Letters(
    const RunParty& party, const std::vector<int32_t>* changed) const {
  std::vector<RunLetter> letters;
  const PartyDetails* details = party.details ? &*party.details : nullptr;
  // The giver's position, which indexes the receivers, the rows of details and the numbers in
  // changed alike. It must advance once for each sender.
  int32_t at = 0;
  for (const NameRef sender : party.senders) {
    const NameRef receiver = party.receivers[at];
    RunLetter& letter = letters.emplace_back();
    letter.letter.giver = party.senders.Name(sender);
    letter.letter.receiver = party.senders.Name(receiver);
    if (details) {
      // Address and budget come from the giver's own row, the wishes from the receiver's. Mixing
      // them up would send a letter to the person it is about.
      letter.letter.address = details->At(at).email;
      letter.letter.wishes = details->Of(receiver).wishes;
      letter.letter.budget = details->At(at).budget;
    }
    // The search needs changed in ascending order. With {1, 3} the second and fourth givers are
    // renewed; with a null pointer nobody is.
    letter.renewed =
        changed && std::binary_search(changed->begin(), changed->end(), at);
    ++at;
  }
  return letters;
}

int SlipMailer::MailTheSlips(const RunParty& party,
                             const std::string& results_path,
                             const std::vector<int32_t>* changed) {
  const std::string record = SentRecordPathFor(results_path);
  const std::vector<RunLetter> letters = Letters(party, changed);
  MailRunResult result;
  {
    // The hook refers to progress, so both live in this block, which ends before Told writes its
    // messages.
    Progress progress = messages_.ShowProgress("e-mailing slip");
    MailRunHooks hooks;
    hooks.progress = [&progress](int64_t done, int64_t total,
                                 const std::string&, const Delivery&) {
      progress.Update(done, total);
    };
    result = SendLetters(letters, Frame(), *sender_, record, hooks);
  }
  return Told(result, results_path);
}

// With twelve unsent letters, ten get a line each with their reason, and a last line says "2 more
// givers".
void SlipMailer::SayUnsent(const std::vector<Unsent>& unsent,
                           const std::string& what) {
  for (size_t k = 0; k < unsent.size() && k < kNamed; ++k) {
    messages_.Say(what + " " + Quoted(unsent[k].giver) + " <" +
                  unsent[k].address + ">: " + unsent[k].reason);
  }
  if (unsent.size() > kNamed) {
    messages_.Say(what + " " + std::to_string(unsent.size() - kNamed) +
                  " more givers");
  }
}

// Tells of refused letters, missing addresses and an early stop first, then gives the count on the
// output. That count is written even after failures, so the record's path is always told.
int SlipMailer::Told(const MailRunResult& result,
                     const std::string& results_path) {
  SayUnsent(result.failed, "no slip e-mailed to");
  if (!result.no_address.empty()) {
    messages_.Say("no e-mail address for " + Named(result.no_address) +
                  ": no slip e-mailed to them");
  }
  if (!result.stopped.empty()) {
    std::vector<std::string> givers;
    for (const Unsent& unsent : result.not_tried)
      givers.push_back(unsent.giver);
    messages_.Say("e-mailing stopped: " + result.stopped +
                  (givers.empty() ? "" : "; not tried: " + Named(givers)));
  }
  std::ostream& out = messages_.out();
  out << "E-mailed " << Counted(result.sent.size(), "slip");
  if (!result.sent_before.empty()) {
    out << " (" << result.sent_before.size() << " sent before)";
  }
  out << "; the record is " << Quoted(SentRecordPathFor(results_path)) << '\n';
  if (result.AllSent()) return kDrawn;
  // Givers served in an earlier run are not counted: they have their slip.
  const size_t unsent =
      result.no_address.size() + result.failed.size() + result.not_tried.size();
  // The command names the results file, from whose path the record's is derived, so the next run
  // can tell who has been written to.
  return messages_.Fail(
      kNotAllMailed,
      Counted(unsent, "giver") + " without a slip by e-mail; to send theirs " +
          "only, run again with --mail --update=" + Quoted(results_path));
}

// Needs a party of at least one giver and a sender_ set by Prepare. The letter's receiver is never
// filled in, which is what keeps it hidden.
int SlipMailer::MailASample(const RunParty& party) {
  Letter letter;
  letter.giver = party.senders.Name(*party.senders.begin());
  // Whoever the first giver gives to, the sample shows where wishes go.
  if (party.details) {
    letter.budget = party.details->At(0).budget;
    // The loop does not stop at a match, so the last row with wishes is the one shown; if no row
    // has them, the sample has none either.
    for (const PartyRow& row : party.details->rows()) {
      if (!row.wishes.empty()) letter.wishes = row.wishes;
    }
  }
  const Delivery delivery = SendSample(letter, Frame(), *sender_);
  if (delivery.outcome != Delivery::Outcome::kSent) {
    return messages_.Fail(kNotAllMailed,
                          "the sample was not sent: " + delivery.reason);
  }
  messages_.out() << "Sent " << options_.from << " the letter of "
                  << Quoted(letter.giver)
                  << " as a sample, whom they give to hidden\n";
  return kDrawn;
}

}  // namespace frostle
