// SPDX-License-Identifier: MIT
#include "cli/draw_cli.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "cli/cli_options.h"
#if FROSTLE_HAVE_MAIL
#include "cli/mail_slips.h"
#endif
#include "cli/party_options.h"
#include "cli/read_party.h"
#include "cli/run_messages.h"
#include "cli/run_outputs.h"
#include "draw/io_error.h"
#include "draw/random_source.h"
#include "names/quote.h"
#include "pairing/draw_pairing.h"
#include "pairing/update.h"

namespace frostle {
namespace {

// One run of frostle-draw's draw, step by step: reading the names and the
// rules, deciding whether a pairing exists, checking the outputs, drawing
// or updating, and publishing. Each step goes on (kGoOn) or ends the run
// with a message and the status for it.
class DrawCommand {
 public:
  DrawCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
              bool err_is_terminal)
      : options_(options),
        messages_(out, err, err_is_terminal),
        outputs_(options, messages_) {}

  int Run() {
    int status = Prepare();
    if (status == kGoOn) status = ReadTheNames(options_, messages_, party_);
    if (status == kGoOn && options_.mail_test && !options_.check) {
      return MailASample();
    }
    if (status == kGoOn) {
      status = ReadTheExclusions(options_, messages_, party_);
    }
    if (status == kGoOn) {
      status = DecideThePairing(options_, seed_, messages_, party_);
    }
    if (status == kGoOn) {
      status = ReadTheEarlierDraw(options_, messages_, party_);
    }
    if (status == kGoOn && options_.check) return Possible();
    if (status == kGoOn) status = outputs_.Prepare(party_);
    if (status == kGoOn) status = options_.update_path ? Update() : Draw();
    if (status == kDrawn && options_.mail) status = MailTheSlips();
    return status;
  }

 private:
  // Checks the path and the options, and seeds the draw.
  int Prepare() {
    if (options_.names_path.empty()) {
      return messages_.Fail(kUsage, "the names file's path is empty");
    }
    if (outputs_.to_standard_output() && options_.no_clobber) {
      return messages_.Fail(
          kUsage,
          "--no-clobber cannot keep what standard output goes to "
          "(--output=-); the shell's noclobber (set -C) can");
    }
    if (options_.check) return kGoOn;  // draws nothing
    if (const int status = PrepareTheMail(); status != kGoOn) return status;
    seed_ = options_.seed ? *options_.seed : SystemSeed();
    SeedRandomSource(*seed_);
    if (options_.show_seed) messages_.Say("seed " + seed_->ToString());
    return kGoOn;
  }

  // Checks the mail options and readies the way out, with --mail or
  // --mail-test.
  int PrepareTheMail() {
    if (!options_.mail && !options_.mail_test) return kGoOn;
    if (outputs_.to_standard_output() && options_.mail) {
      return messages_.Fail(kUsage,
                            "--mail keeps its record beside the results file, "
                            "which --output=- does not write");
    }
#if FROSTLE_HAVE_MAIL
    mailer_.emplace(options_, messages_);
    return mailer_->Prepare();
#else
    return messages_.Fail(kUsage, WhyNotMail(options_));
#endif
  }

  // E-mails each giver who has no slip by e-mail yet their slip, and those
  // with a new receiver after an update.
  int MailTheSlips() {
#if FROSTLE_HAVE_MAIL
    return mailer_->MailTheSlips(party_, outputs_.results_path(),
                                 options_.update_path ? &changed_ : nullptr);
#else
    return kUsage;
#endif
  }

  // With --mail-test: a sample to the organiser, and nothing drawn.
  int MailASample() {
#if FROSTLE_HAVE_MAIL
    return mailer_->MailASample(party_);
#else
    return kUsage;
#endif
  }

  // With --check, once the names and exclusions leave a pairing.
  int Possible() {
    messages_.out() << "A draw is possible: " << party_.senders.size()
                    << " names.\n";
    return kDrawn;
  }

  int Draw() {
    const Verdict verdict = DrawPairing(
        party_.senders, party_.receivers,
        party_.exclusions ? &*party_.exclusions : nullptr,
        party_.pairing ? &*party_.pairing : nullptr, *party_.budget);
    const int status = Decided(verdict, options_, messages_);
    return status == kGoOn ? outputs_.Publish(party_) : status;
  }

  // Brings the earlier draw up to date and publishes it, with slips and
  // printed slips for the givers whose receiver changed only, and says how
  // many they are and who.
  int Update() {
    const UpdatedDraw update =
        UpdateDraw(*party_.exclusions, *party_.earlier, *party_.budget);
    const int status = UpdateEnded(update);
    if (status != kGoOn) return status;
    PutReceivers(update.receiver_of, party_.senders, party_.receivers);
    changed_ = update.changed;
    const int published = outputs_.Publish(party_, &update.changed);
    if (published != kDrawn) return published;
    if (!update.warning.empty()) messages_.Say("warning: " + update.warning);
    outputs_.Tell(
        NewReceivers(party_.senders, update.changed, update.newcomers));
    return kDrawn;
  }

  // kGoOn when the update was made; else says why not, and its status.
  int UpdateEnded(const UpdatedDraw& update) {
    const std::string& path = *options_.update_path;
    switch (update.end) {
      case UpdateEnd::kUpdated:
        return kGoOn;
      case UpdateEnd::kNotThisParty:
        return messages_.Fail(kNotTheirDraw, Quoted(path) + ": Not a draw of " +
                                                 Quoted(options_.names_path) +
                                                 ": " + update.why_not);
      case UpdateEnd::kNoPairing:
        return Decided({Verdict::Kind::kImpossible, update.why_not}, options_,
                       messages_);
      case UpdateEnd::kUndecided:
        return Decided({Verdict::Kind::kUndecided, update.why_not}, options_,
                       messages_);
      case UpdateEnd::kTooManyChanges:
        break;
    }
    return messages_.Fail(
        kNoPairing, Quoted(path) + ": No small update found: " +
                        update.why_not + "; draw afresh without --update");
  }

  const CliOptions& options_;
  RunMessages messages_;
  std::optional<Seed> seed_;  // once seeded; none with --check
  // Before the outputs, which charge the slips' names to its budget.
  RunParty party_;
  RunOutputs outputs_;
  std::vector<int32_t> changed_;  // the givers an update gave a new receiver
#if FROSTLE_HAVE_MAIL
  std::optional<SlipMailer> mailer_;
#endif
};

}  // namespace

int RunDrawCli(const std::vector<std::string>& args, std::ostream& out,
               std::ostream& err, bool err_is_terminal) {
  const ParsedArgs parsed = ParseArgs(args);
  if (!parsed.options) {
    err << "frostle-draw: " << parsed.error
        << "\nTry 'frostle-draw --help' for more information.\n";
    return kUsage;
  }
  switch (parsed.options->action) {
    case CliOptions::Action::kHelp:
      out << kCliHelp;
      return kDrawn;
    case CliOptions::Action::kVersion:
      out << kCliVersion;
      return kDrawn;
    case CliOptions::Action::kDraw:
      break;
  }
  try {
    CliOptions options = *parsed.options;
    if (options.party) {
      const PartyRefusal refused = ApplyParty(options);
      if (!refused.error.empty()) {
        err << "frostle-draw: " << refused.error << '\n';
        return refused.status;
      }
    }
    return DrawCommand(options, out, err, err_is_terminal).Run();
  } catch (const IoError& error) {
    err << "frostle-draw: Cannot " << error.verb() << ' '
        << Quoted(error.path()) << ": " << std::strerror(error.error_number())
        << '\n';
    return kIoError;
  } catch (const std::bad_alloc&) {
    // Reading names reports this as an I/O error naming the file; this is
    // for frostle-draw's own tables, which are all made for the names.
    err << "frostle-draw: "
        << IoError("read", parsed.options->names_path, ENOMEM).what() << '\n';
    return kIoError;
  }
}

}  // namespace frostle
