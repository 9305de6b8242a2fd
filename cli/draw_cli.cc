// SPDX-License-Identifier: MIT
#include "cli/draw_cli.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "cli/cli_options.h"
#include "cli/party_options.h"
#include "cli/progress.h"
#include "draw/env.h"
#include "draw/io_error.h"
#include "draw/names_file.h"
#include "draw/publish.h"
#include "draw/random_source.h"
#include "draw/results_file.h"
#include "names/name_census.h"
#include "names/name_checks.h"
#include "names/quote.h"
#include "pairing/draw_pairing.h"
#include "pairing/pairing.h"
#include "pairing/update.h"
#include "people/memory_budget.h"
#include "people/people.h"
#include "rules/exclusions.h"
#include "rules/households.h"
#include "slips/slips.h"
#if FROSTLE_HAVE_PRINT
#include "slips/slips_pdf.h"
#endif

namespace frostle {
namespace {

enum Status {
  kDrawn = 0,
  kIoError = 1,
  kUsage = 2,
  kCannotOpen = 3,
  kTooFewNames = 4,
  kNotTheirDraw = 4,
  kNoPairing = 5,
  kCannotSave = 6,
};

// "1 thing", "2 things".
std::string Counted(size_t count, const std::string& thing) {
  return std::to_string(count) + ' ' + thing + (count == 1 ? "" : "s");
}

// One run of frostle-draw's draw. Each step goes on (kGoOn) or ends the run
// with a message and the status for it.
class DrawCommand {
 public:
  DrawCommand(const CliOptions& options, std::ostream& out, std::ostream& err,
              bool err_is_terminal)
      : options_(options),
        out_(out),
        err_(err),
        err_is_terminal_(err_is_terminal) {}

  int Run() {
    int status = Prepare();
    if (status == kGoOn) status = ReadTheNames();
    if (status == kGoOn) status = ReadTheExclusions();
    if (status == kGoOn) status = ReadTheEarlierDraw();
    if (status == kGoOn && options_.check) return Possible();
    if (status == kGoOn) status = PrepareTheOutput();
    if (status == kGoOn) {
      status = options_.update_path ? UpdateAndWrite() : DrawAndWrite();
    }
    return status;
  }

 private:
  static constexpr int kGoOn = -1;

  // Checks the path, names the results file, and seeds the draw.
  int Prepare() {
    if (options_.names_path.empty()) {
      return Fail(kUsage, "the names file's path is empty");
    }
    results_path_ = options_.output_path ? *options_.output_path
                                         : ResultsPathFor(options_.names_path);
    to_standard_output_ = results_path_ == "-";
    if (to_standard_output_ && options_.no_clobber) {
      return Fail(kUsage,
                  "--no-clobber cannot keep what standard output goes to "
                  "(--output=-); the shell's noclobber (set -C) can");
    }
    if (options_.check) return kGoOn;  // draws nothing
    seed_ = options_.seed ? *options_.seed : SystemSeed();
    SeedRandomSource(seed_);
    if (options_.show_seed) Say("seed " + seed_.ToString());
    return kGoOn;
  }

  // Reads the names, refuses a file that cannot be meant as names, and
  // tells of names that the organiser may not have meant.
  int ReadTheNames() {
    const std::string& path = options_.names_path;
    std::string reason;
    std::optional<NamesFile> names = OpenNamesFile(path, &reason);
    if (!names) return Fail(kCannotOpen, Quoted(path) + ": " + reason);
    names_id_ = names->id();
    const ReadEnd end = ReadNames(*names, senders_, receivers_,
                                  CarefulReading(FileKind::kNames));
    const std::string refusal = RefusalOfNames(end, senders_, path);
    if (!refusal.empty()) return Fail(kTooFewNames, refusal);
    if (senders_.size() < 2) return TooFewNames();
    budget_.emplace(senders_.MappedBytes() + receivers_.MappedBytes());
    try {
      for (const NameWarning& warning :
           WarningsOfNamesFile(path, names_id_, senders_, *budget_)) {
        Say("warning: " + warning.text);
      }
    } catch (const std::bad_alloc&) {
      throw IoError("read", path, ENOMEM);
    }
    // Only the options need people; a plain draw compares names.
    if (!options_.avoid_files.empty() || !options_.households_files.empty() ||
        options_.no_mutual || options_.update_path || options_.check) {
      people_.emplace(senders_, *budget_);
    }
    return kGoOn;
  }

  // Reads the avoid and households files and ends the run, before any
  // pass, when the exclusions leave no pairing or that cannot be decided.
  int ReadTheExclusions() {
    NoteHouseholdsBeside();
    if (!people_) return kGoOn;
    exclusions_.emplace(*people_, options_.no_mutual, *budget_);
    for (const std::string& path : options_.avoid_files) {
      const int status = ReadExclusionFile(path, &Exclusions::ReadAvoidFile);
      if (status != kGoOn) return status;
    }
    for (const std::string& path : options_.households_files) {
      const int status =
          ReadExclusionFile(path, &Exclusions::ReadHouseholdsFile);
      if (status != kGoOn) return status;
    }
    exclusions_->Seal();
    PairingLimits limits;
    if (!options_.check) {
      // The searches' own numbers come from the seed, so that the same seed
      // draws the same pairs, but never from RandomSource's.
      limits.search_random = SearchRandom(seed_);
    }
    limits.report = [this](uint64_t spent, uint64_t steps) {
      if (deciding_) deciding_->Update(int64_t(spent * 100 / steps), 100);
    };
    pairing_.emplace(*exclusions_, *budget_, std::move(limits));
    Progress progress(err_, err_is_terminal_,
                      "deciding the pairing, percent of the search's budget",
                      Clock());
    deciding_ = &progress;
    const Verdict verdict = pairing_->Decide();
    deciding_ = nullptr;
    return Decided(verdict);
  }

  // Reads the avoid or households file at path with read, saying the first
  // few warnings of the file, then how many more there were.
  int ReadExclusionFile(
      const std::string& path,
      std::string (Exclusions::*read)(NamesFile&, const Exclusions::Warn&)) {
    std::string reason;
    std::optional<NamesFile> file = OpenNamesFile(path, &reason);
    if (!file) return Fail(kCannotOpen, Quoted(path) + ": " + reason);
    avoid_ids_.push_back(file->id());
    int64_t warnings = 0;
    const std::string refusal =
        ((*exclusions_).*read)(*file, [&](const std::string& text) {
          if (warnings++ < int64_t{NameCensus::kShown}) Say("warning: " + text);
        });
    if (!refusal.empty()) return Fail(kTooFewNames, refusal);
    if (warnings > int64_t{NameCensus::kShown}) {
      Say("warning: " +
          MoreLikeThese(warnings - NameCensus::kShown, "lines", path));
    }
    return kGoOn;
  }

  // Tells of the organiser's households file beside the names file when
  // it is not read: the window keeps its households apart.
  void NoteHouseholdsBeside() {
    if (!options_.households_files.empty()) return;
    const std::string path = HouseholdsFileBeside(options_.names_path);
    if (path.empty()) return;
    Say("warning: " + Quoted(path) +
        " is not read; give it with --households to keep its households "
        "apart");
  }

  // With --check, once the names and exclusions leave a pairing.
  int Possible() {
    out_ << "A draw is possible: " << senders_.size() << " names.\n";
    return kDrawn;
  }

  // Reads the earlier results that --update brings up to date.
  int ReadTheEarlierDraw() {
    if (!options_.update_path) return kGoOn;
    const std::string& path = *options_.update_path;
    std::string reason;
    std::optional<NamesFile> file = OpenNamesFile(path, &reason);
    if (!file) return Fail(kCannotOpen, Quoted(path) + ": " + reason);
    if (IsAnAvoidFile(file->id())) {
      return Fail(kUsage, Quoted(path) +
                              " is also an --avoid file: no pair of it could "
                              "stay");
    }
    earlier_.emplace();
    reason = ReadEarlierDraw(*file, *earlier_);
    if (reason.empty()) return kGoOn;
    return Fail(kNotTheirDraw, Quoted(path) + ": " + reason);
  }

  // Brings the earlier draw up to date and writes it, with slips for the
  // givers whose receiver changed only, and says how many they are.
  int UpdateAndWrite() {
    UpdatedDraw update = UpdateDraw(*exclusions_, *earlier_, *budget_);
    const std::string& path = *options_.update_path;
    switch (update.end) {
      case UpdateEnd::kUpdated:
        break;
      case UpdateEnd::kNotThisParty:
        return Fail(kNotTheirDraw, Quoted(path) + ": Not a draw of " +
                                       Quoted(options_.names_path) + ": " +
                                       update.why_not);
      case UpdateEnd::kNoPairing:
        return Decided({Verdict::Kind::kImpossible, update.why_not});
      case UpdateEnd::kUndecided:
        return Decided({Verdict::Kind::kUndecided, update.why_not});
      case UpdateEnd::kTooManyChanges:
        return Fail(kNoPairing, Quoted(path) + ": No small update found: " +
                                    update.why_not +
                                    "; draw afresh without --update");
    }
    PutReceivers(update.receiver_of, senders_, receivers_);
    changed_ = std::move(update.changed);
    const int status = WriteTheOutput();
    if (status != kDrawn) return status;
    if (!update.warning.empty()) Say("warning: " + update.warning);
    // Standard output may hold the pairs only.
    const std::string told = NewReceivers(changed_->size(), update.newcomers);
    if (to_standard_output_) {
      Say(told);
    } else {
      out_ << told << '\n';
    }
    return kDrawn;
  }

  // kGoOn when a pairing exists; else the message and status of why not,
  // or of a decision that could not be made.
  int Decided(const Verdict& verdict) {
    if (verdict.kind == Verdict::Kind::kPossible) return kGoOn;
    return Fail(kNoPairing,
                Quoted(options_.names_path) + ": " + WhyNoDraw(verdict));
  }

  // Makes sure that the results, the slips and the printed slips can go
  // where they should, and that no other run writes there meanwhile,
  // before anything is written.
  int PrepareTheOutput() {
    int status =
        to_standard_output_ ? CheckStandardOutput() : CheckTheResultsPath();
    if (status != kGoOn) return status;
    if (options_.slips_folder) {
      slips_.emplace();
      const std::string reason = slips_->Check(*options_.slips_folder);
      if (!reason.empty()) return CannotSave(*options_.slips_folder, reason);
      if (!to_standard_output_ && slips_->earlier() == results_.folder()) {
        return CannotSave(results_path_,
                          "In the slips folder; write the results elsewhere");
      }
      slip_names_bytes_.emplace(*budget_);
      slip_names_ = SlipFileNames(senders_, *slip_names_bytes_);
      outputs_.push_back(&*slips_);
    }
    status = PrepareThePrint();
    if (status != kGoOn) return status;
    if (print_) outputs_.push_back(&*print_);
    // The results go in place last: until then, the earlier results stay.
    if (!to_standard_output_) outputs_.push_back(&results_);
    for (PendingOutput* output : outputs_) {
      const std::string reason = locks_.Lock(output->folder_fd());
      if (!reason.empty()) return CannotSave(output->path(), reason);
    }
    return kGoOn;
  }

  int CheckTheResultsPath() {
    std::string reason = results_.Check(results_path_, options_.no_clobber);
    if (reason.empty() && results_.earlier() == names_id_) {
      reason = "It is the names file";
    }
    if (!reason.empty()) return CannotSave(results_path_, reason);
    if (IsAnAvoidFile(results_.earlier())) {
      return Fail(kCannotSave, Quoted(results_path_) +
                                   " is also an --avoid file; write this "
                                   "year's results elsewhere with --output");
    }
    return kGoOn;
  }

  // Standard output, which the shell opened, may be a file; it must not be
  // one that is read.
  int CheckStandardOutput() {
    struct stat info;
    if (Env::Current().Fstat(STDOUT_FILENO, &info) != 0 ||
        !S_ISREG(info.st_mode)) {
      return kGoOn;
    }
    const FileId id{info.st_dev, info.st_ino};
    if (id == names_id_) {
      return Fail(kCannotSave, "standard output: It is the names file");
    }
    if (IsAnAvoidFile(id)) {
      return Fail(kCannotSave, "standard output: It is an --avoid file");
    }
    return kGoOn;
  }

  // Makes sure that the printed slips can go where they should.
  int PrepareThePrint() {
    if (!options_.print_path) return kGoOn;
    const std::string& path = *options_.print_path;
    if (!FROSTLE_HAVE_PRINT) {
      return Fail(kUsage, "--print: built without Cairo and Pango");
    }
    print_.emplace();
    std::string reason = print_->Check(path, options_.no_clobber);
    if (reason.empty()) reason = ClashOfThePrint(path);
    return reason.empty() ? kGoOn : CannotSave(path, reason);
  }

  // Why the printed slips, at path, would take the place of another file
  // of the run, or "".
  std::string ClashOfThePrint(const std::string& path) const {
    const std::optional<FileId> earlier = print_->earlier();
    const auto name = [](std::string_view p) {
      return p.substr(p.rfind('/') + 1);
    };
    if (earlier && earlier == names_id_) return "It is the names file";
    if (!to_standard_output_ &&
        (earlier ? earlier == results_.earlier()
                 : print_->folder() == results_.folder() &&
                       name(path) == name(results_path_))) {
      return "It is the results file";
    }
    if (IsAnAvoidFile(earlier)) return "It is an --avoid file";
    if (slips_ && slips_->earlier() == print_->folder()) {
      return "In the slips folder; write the PDF elsewhere";
    }
    return "";
  }

  // True when file is one of the --avoid files, by whatever name.
  bool IsAnAvoidFile(std::optional<FileId> file) const {
    return file && std::find(avoid_ids_.begin(), avoid_ids_.end(), *file) !=
                       avoid_ids_.end();
  }

  int DrawAndWrite() {
    const Verdict verdict =
        DrawPairing(senders_, receivers_, exclusions_ ? &*exclusions_ : nullptr,
                    pairing_ ? &*pairing_ : nullptr, *budget_);
    const int status = Decided(verdict);
    return status == kGoOn ? WriteTheOutput() : status;
  }

  // Writes the results, the slips and the printed slips unnamed, names
  // them, and syncs them to the disk; then puts the slips and the printed
  // slips in place, and the results last (or writes them to standard
  // output before). Until the results are in place the earlier results
  // have not moved; should they not go, the others are taken back, so
  // either everything of the run is in place or nothing.
  int WriteTheOutput() {
    if (!to_standard_output_) {
      const std::string reason = results_.Create();
      if (!reason.empty()) return CannotSave(results_path_, reason);
      WriteResults(results_.file(), senders_, receivers_);
    }
    if (slips_) {
      const std::string reason = slips_->Create();
      if (!reason.empty()) return CannotSave(*options_.slips_folder, reason);
      Progress progress(err_, err_is_terminal_, "writing slip", Clock());
      const OnProgress told = [&](int64_t done, int64_t total) {
        progress.Update(done, total);
      };
      if (changed_) {
        WriteSlips(*slips_, slip_names_, senders_, receivers_, *changed_,
                   options_.note, told);
      } else {
        WriteSlips(*slips_, slip_names_, senders_, receivers_, options_.note,
                   told);
      }
    }
    if (print_) {
      const std::string reason = print_->Create();
      if (!reason.empty()) return CannotSave(*options_.print_path, reason);
      Print();
    }
    StageTheOutput();
    if (to_standard_output_) {
      const int status = WriteToStandardOutput();
      if (status != kGoOn) return status;
    }
    const Publishing published = PublishTogether(outputs_);
    if (published.refused) return NotPublished(published);
    for (const auto& [output, error] : published.unsynced) {
      Say("warning: " + Quoted(output->path()) +
          " is in place, but its folder could not be synced to the disk: " +
          std::strerror(error));
    }
    if (to_standard_output_) return kDrawn;
    out_ << "Wrote the pairs to " << Quoted(results_path_) << '\n';
    if (slips_) {
      out_ << "Wrote "
           << Counted(changed_ ? changed_->size() : slip_names_.size(), "slip")
           << " to " << Quoted(*options_.slips_folder) << '\n';
    }
    if (print_) {
      out_ << "Wrote " << Counted(senders_.size(), "printed slip") << " to "
           << Quoted(*options_.print_path) << '\n';
    }
    return kDrawn;
  }

  // Names what was written beside where it goes, and syncs it. The results
  // first: the slips' one sync covers their name too.
  void StageTheOutput() {
    if (!to_standard_output_) results_.Stage({});
    if (print_) print_->Stage({});
    if (!slips_) return;
    Progress progress(err_, err_is_terminal_, "naming slip", Clock());
    slips_->Stage(
        [&](int64_t done, int64_t total) { progress.Update(done, total); });
  }

  // The clock of the progress shown: the Env's.
  static Progress::Clock Clock() {
    return [] {
      struct timespec now {};
      Env::Current().ClockGettime(CLOCK_MONOTONIC, &now);
      return std::chrono::steady_clock::time_point(
          std::chrono::seconds(now.tv_sec) +
          std::chrono::nanoseconds(now.tv_nsec));
    };
  }

  // Writes the results to standard output.
  int WriteToStandardOutput() {
    try {
      std::optional<PosixFile> copy = PosixFile::Duplicate(STDOUT_FILENO);
      if (!copy) throw IoError("write", "", errno);
      ResultsFile results("", std::move(*copy));
      WriteResults(results, senders_, receivers_);
    } catch (const IoError& error) {
      return Fail(kIoError, std::string("write error on standard output: ") +
                                std::strerror(error.error_number()));
    }
    return kGoOn;
  }

  int NotPublished(const Publishing& published) {
    std::string text =
        Quoted(published.refused->path()) + ": " + published.reason;
    for (const PendingOutput* output : published.stuck) {
      text += "; " + Quoted(output->path()) + " could not be taken back";
    }
    if (to_standard_output_) text += "; the pairs went to standard output";
    return Fail(kCannotSave, text);
  }

  // Writes the printed slips on the paper asked for, showing how far it
  // has come.
  void Print() {
#if FROSTLE_HAVE_PRINT
    const Paper paper =
        options_.paper ? *PaperNamed(*options_.paper) : SystemPaper();
    Progress progress(err_, err_is_terminal_, "printing page", Clock());
    WriteSlipsPdf(print_->file(), *options_.print_path, paper, senders_,
                  receivers_, options_.note, [&](int64_t done, int64_t pages) {
                    progress.Update(done, pages);
                  });
#endif
  }

  int CannotSave(const std::string& path, const std::string& reason) {
    return Fail(kCannotSave, Quoted(path) + ": " + reason);
  }

  void Say(const std::string& text) {
    err_ << "frostle-draw: " << text << '\n';
  }

  int Fail(int status, const std::string& text) {
    Say(text);
    return status;
  }

  int TooFewNames() {
    const std::string path = Quoted(options_.names_path);
    if (senders_.size() == 0) return Fail(kTooFewNames, path + ": No names");
    return Fail(kTooFewNames, path + ": Only one name, " +
                                  Quoted(senders_.Name(*senders_.begin())) +
                                  "; a draw needs two");
  }

  const CliOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  bool err_is_terminal_;
  std::string results_path_;
  FileId names_id_{};
  SenderList senders_;
  ReceiverList receivers_;
  std::optional<MemoryBudget> budget_;
  std::optional<People> people_;
  std::optional<Exclusions> exclusions_;
  Seed seed_ = Seed::Number(0);  // once seeded
  std::optional<Pairing> pairing_;
  Progress* deciding_ = nullptr;   // while the pairing is decided
  std::vector<FileId> avoid_ids_;  // of the avoid and households files read
  bool to_standard_output_ = false;
  // Held until the outputs below are gone, and what they left with them.
  FolderLocks locks_;
  PendingFile results_;
  std::optional<PendingFolder> slips_;
  std::optional<Charged> slip_names_bytes_;
  std::vector<std::string> slip_names_;
  std::optional<PendingFile> print_;
  std::vector<PendingOutput*> outputs_;  // in the order they go in place
  std::optional<EarlierDraw> earlier_;   // with --update
  std::optional<std::vector<int32_t>> changed_;  // of an update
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
