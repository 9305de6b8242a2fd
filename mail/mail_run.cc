// SPDX-License-Identifier: MIT
#include "mail/mail_run.h"

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "draw/env.h"
#include "names/quote.h"

namespace frostle {
namespace {

// How often, at most, the record is written while letters go: every
// letter while each takes longer (as a server away over the network
// does), else those of a tenth of a second together, so that syncing the
// record to the disk never slows down a fast server.
constexpr double kRecordEvery = 0.1;

using Key = std::pair<std::string, std::string>;  // giver, address

// One run over the letters, keeping the record as it goes.
class Run {
 public:
  Run(const LetterFrame& frame, MailSender& sender, std::string record_path,
      const MailRunHooks& hooks, int64_t total)
      : frame_(frame),
        sender_(sender),
        record_path_(std::move(record_path)),
        hooks_(hooks),
        total_(total) {}

  // Reads the record and forgets the letters of the renewed givers in it:
  // "" or why the run cannot start.
  std::string Start(std::span<const RunLetter> letters) {
    if (std::string why = WhyNotAnAddress(frame_.from_address); !why.empty()) {
      return "The sender's address " + Quoted(frame_.from_address) + " is " +
             why;
    }
    SentRecord record = ReadSentRecord(record_path_);
    if (!record.error.empty()) return record.error;
    std::set<std::string> renewed;
    for (const RunLetter& letter : letters) {
      if (letter.renewed) renewed.insert(letter.letter.giver);
    }
    for (SentLetter& sent : record.letters) {
      if (renewed.count(sent.giver) != 0) continue;
      ++recorded_[{sent.giver, sent.address}];
      kept_.push_back(std::move(sent));
    }
    // Written before any letter goes, so that a record that cannot be kept
    // stops the run before it starts.
    return Keep();
  }

  // Writes the record, unless it is as last written: "" or why not.
  std::string Keep() {
    if (kept_.size() == written_ && written_at_ > 0) return "";
    written_ = kept_.size();
    written_at_ = Now();
    return WriteSentRecord(record_path_, kept_);
  }

  // Writes letter, or says why not, into result.
  void Write(const Letter& letter, MailRunResult& result) {
    Delivery delivery = Deliver(letter, result);
    ++done_;
    if (hooks_.progress) hooks_.progress(done_, total_, letter.giver, delivery);
  }

 private:
  Delivery Deliver(const Letter& letter, MailRunResult& result) {
    const Unsent unsent{letter.giver, letter.address, ""};
    if (letter.address.empty()) {
      result.no_address.push_back(letter.giver);
      return {Delivery::Outcome::kRefused, "no e-mail address"};
    }
    if (int& before = recorded_[{letter.giver, letter.address}]; before > 0) {
      --before;
      result.sent_before.push_back(letter.giver);
      return {};
    }
    if (result.stopped.empty() && hooks_.cancelled && hooks_.cancelled()) {
      result.cancelled = true;
      result.stopped = "Cancelled";
    }
    if (!result.stopped.empty()) {
      result.not_tried.push_back(
          {letter.giver, letter.address, result.stopped});
      return {Delivery::Outcome::kBroken, result.stopped};
    }
    if (std::string why = WhyNotAnAddress(letter.address); !why.empty()) {
      result.failed.push_back(
          {letter.giver, letter.address, "the address is " + why});
      return {Delivery::Outcome::kRefused, result.failed.back().reason};
    }
    ComposedMessage message;
    try {
      message = ComposeLetter(letter, frame_);
    } catch (const std::runtime_error& error) {
      // What fails one letter (no random bytes, no PDF) fails them all.
      result.stopped = error.what();
      result.failed.push_back({letter.giver, letter.address, error.what()});
      return {Delivery::Outcome::kBroken, result.stopped};
    }
    Delivery delivery =
        sender_.Send(frame_.from_address, letter.address, message.bytes);
    if (delivery.outcome == Delivery::Outcome::kSent) {
      result.sent.push_back(letter.giver);
      kept_.push_back({letter.giver, letter.address, message.id});
      if (Now() - written_at_ >= kRecordEvery) result.stopped = Keep();
      return delivery;
    }
    result.failed.push_back({letter.giver, letter.address, delivery.reason});
    if (delivery.outcome == Delivery::Outcome::kBroken) {
      result.stopped = delivery.reason;
    }
    return delivery;
  }

  // Seconds on the Env's monotonic clock.
  static double Now() {
    struct timespec now {};
    Env::Current().ClockGettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
  }

  const LetterFrame& frame_;
  MailSender& sender_;
  std::string record_path_;
  const MailRunHooks& hooks_;
  int64_t total_;
  int64_t done_ = 0;
  std::vector<SentLetter> kept_;  // the record, as it stands
  size_t written_ = 0;            // letters of it on the disk
  double written_at_ = 0;         // when they were written
  std::map<Key, int> recorded_;   // letters recorded and not met yet
};

}  // namespace

MailRunResult SendLetters(std::span<const RunLetter> letters,
                          const LetterFrame& frame, MailSender& sender,
                          const std::string& record_path,
                          const MailRunHooks& hooks) {
  MailRunResult result;
  Run run(frame, sender, record_path, hooks,
          static_cast<int64_t>(letters.size()));
  result.stopped = run.Start(letters);
  for (const RunLetter& letter : letters) run.Write(letter.letter, result);
  if (std::string error = run.Keep(); !error.empty()) result.stopped = error;
  return result;
}

Delivery SendSample(const Letter& letter, const LetterFrame& frame,
                    MailSender& sender) {
  if (std::string why = WhyNotAnAddress(frame.from_address); !why.empty()) {
    return {
        Delivery::Outcome::kRefused,
        "the sender's address " + Quoted(frame.from_address) + " is " + why};
  }
  Letter sample = Masked(letter);
  sample.address = frame.from_address;
  const ComposedMessage message = ComposeLetter(sample, frame);
  return sender.Send(frame.from_address, frame.from_address, message.bytes);
}

}  // namespace frostle
